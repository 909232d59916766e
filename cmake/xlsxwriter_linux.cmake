# libxlsxwriter as scripts/linux/xlsxwriter.sh builds it once into the cache
# (static, with its own double formatting and a faster deflate level), not
# the system's shared one. Sets XLSXWRITER_LIBRARY to the target to link.
execute_process(
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/linux/xlsxwriter.sh
  OUTPUT_VARIABLE _xlsxwriter_prefix OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE _xlsxwriter_status)
if(NOT _xlsxwriter_status EQUAL 0)
  message(FATAL_ERROR "libxlsxwriter could not be built (scripts/linux/xlsxwriter.sh)")
endif()
find_package(ZLIB REQUIRED)
add_library(xlsxwriter_static STATIC IMPORTED)
set_target_properties(xlsxwriter_static PROPERTIES
  IMPORTED_LOCATION ${_xlsxwriter_prefix}/lib/libxlsxwriter.a
  INTERFACE_INCLUDE_DIRECTORIES ${_xlsxwriter_prefix}/include
  INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
set(XLSXWRITER_LIBRARY xlsxwriter_static)
