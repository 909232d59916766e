# Fails when assets/icon.ico is no longer what tools/icon-gen draws, e.g. the
# drawing was changed without regenerating the committed file, or the
# generator stopped being deterministic.
#   cmake -DGENERATOR=<icon-gen> -DASSET=<icon.ico> -DOUTPUT=<scratch.ico> -P <this file>
execute_process(COMMAND ${GENERATOR} ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "icon-gen failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ASSET} ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${ASSET} differs from what icon-gen draws; run: icon-gen ${ASSET}")
endif()
