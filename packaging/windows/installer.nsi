; Installer of Data Manage for one Windows user: no administrator rights,
; a Start-menu entry (and a desktop one if asked), an uninstaller, English
; and Chinese pages. The product is 数据管理 in Chinese.
;   makensis -DVERSION=x.y.z -DSTAGE=dir -DICON=file.ico -DOUTFILE=setup.exe installer.nsi
; A 64-bit installer for a 64-bit program: it also runs where only 64-bit code can.
Target amd64-unicode
ManifestDPIAware true
!include "MUI2.nsh"
!include "FileFunc.nsh"

; The folder's name; the names the user reads are PRODUCT_NAME's.
!define NAME "Data Manage"
!define CHINESE_NAME "数据管理"
!define PUBLISHER "the datamanage developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\datamanage"
; Held by the running program (src/app/running_mark_win.cpp).
!define RUNNING_MARK "datamanage-running"
; Opened and used with every right SYNCHRONIZE gives: enough to see it exists.
!define SYNCHRONIZE 0x00100000
; An installer or uninstaller that stopped because the program runs.
!define EXIT_PROGRAM_RUNNING 3

Name "$(PRODUCT_NAME)"
BrandingText "$(PRODUCT_NAME) ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1033 "FileDescription" "${NAME} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_LANGDLL_ALLLANGUAGES
!define MUI_LANGDLL_REGISTRY_ROOT HKCU
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "InstallerLanguage"
; Started from the finish page, as from its shortcuts, the program is in the
; user's Documents, where its Save dialog then opens: not in the program's
; own folder among its licences, which Explorer hides and uninstalling removes.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunFromDocuments
; The finish page's second check box, off unless ticked.
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(DESKTOP_SHORTCUT)"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION CreateDesktopShortcut

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString SHORTCUT_COMMENT ${LANG_ENGLISH} "Download the instrument's records and save them as a workbook"
LangString SHORTCUT_COMMENT ${LANG_SIMPCHINESE} "下载仪器记录并保存为表格文件"
LangString PRODUCT_NAME ${LANG_ENGLISH} "${NAME}"
LangString PRODUCT_NAME ${LANG_SIMPCHINESE} "${CHINESE_NAME}"
LangString DESKTOP_SHORTCUT ${LANG_ENGLISH} "Put a shortcut on the desktop"
LangString DESKTOP_SHORTCUT ${LANG_SIMPCHINESE} "在桌面上放置快捷方式"
LangString CLOSE_TO_INSTALL ${LANG_ENGLISH} \
  "${NAME} is running. Close it, then choose Retry to go on installing, or Cancel."
LangString CLOSE_TO_INSTALL ${LANG_SIMPCHINESE} "${CHINESE_NAME}正在运行。请先关闭它，然后选择“重试”继续安装，或选择“取消”。"
LangString CLOSE_TO_UNINSTALL ${LANG_ENGLISH} \
  "${NAME} is running. Close it, then choose Retry to go on uninstalling, or Cancel."
LangString CLOSE_TO_UNINSTALL ${LANG_SIMPCHINESE} "${CHINESE_NAME}正在运行。请先关闭它，然后选择“重试”继续卸载，或选择“取消”。"

; Waits until the program no longer runs, asking the user to close it, or
; quits with EXIT_PROGRAM_RUNNING having changed nothing; silent, it quits
; at once.
!macro WAIT_UNTIL_CLOSED un
Function ${un}WaitUntilClosed
  again:
    System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${RUNNING_MARK}") p .r0'
    StrCmp $0 0 closed
    System::Call 'kernel32::CloseHandle(p r0)'
    !if "${un}" == "un."
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(CLOSE_TO_UNINSTALL)" /SD IDCANCEL IDRETRY again
    !else
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(CLOSE_TO_INSTALL)" /SD IDCANCEL IDRETRY again
    !endif
    SetErrorLevel ${EXIT_PROGRAM_RUNNING}
    Quit
  closed:
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_CLOSED ""
!insertmacro WAIT_UNTIL_CLOSED "un."

Function .onInit
  ; The first choice is the system's display language: Chinese for any
  ; Chinese one (the primary language 4), English otherwise.
  System::Call 'kernel32::GetUserDefaultUILanguage() i .r0'
  IntOp $0 $0 & 0x3FF
  StrCpy $LANGUAGE ${LANG_ENGLISH}
  IntCmp $0 4 0 +2 +2
    StrCpy $LANGUAGE ${LANG_SIMPCHINESE}
  !insertmacro MUI_LANGDLL_DISPLAY
  Call WaitUntilClosed
FunctionEnd

Function un.onInit
  !insertmacro MUI_UNGETLANGUAGE
  Call un.WaitUntilClosed
FunctionEnd

Function RunFromDocuments
  SetOutPath "$DOCUMENTS"
  Exec '"$INSTDIR\datamanage.exe"'
FunctionEnd

Function CreateDesktopShortcut
  SetOutPath "$DOCUMENTS"
  CreateShortCut "$DESKTOP\$(PRODUCT_NAME).lnk" "$INSTDIR\datamanage.exe" "" "$INSTDIR\datamanage.exe" 0 \
    SW_SHOWNORMAL "" "$(SHORTCUT_COMMENT)"
FunctionEnd

Section "${NAME}"
  SetShellVarContext current
  ; The program may have been started since the installer was.
  Call WaitUntilClosed
  SetOutPath "$INSTDIR"
  File "${STAGE}\datamanage.exe"
  File "${STAGE}\datamanage.com"
  File "${STAGE}\README.txt"
  SetOutPath "$INSTDIR\licences"
  File "${STAGE}\licences\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; A shortcut starts the program in the folder that was the output folder
  ; when it was made.
  SetOutPath "$DOCUMENTS"
  CreateShortCut "$SMPROGRAMS\$(PRODUCT_NAME).lnk" "$INSTDIR\datamanage.exe" "" "$INSTDIR\datamanage.exe" 0 \
    SW_SHOWNORMAL "" "$(SHORTCUT_COMMENT)"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "$(PRODUCT_NAME)"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\datamanage.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ; Under either language's name: the installer's language may have been
  ; another than the uninstaller's.
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$SMPROGRAMS\${CHINESE_NAME}.lnk"
  Delete "$DESKTOP\${NAME}.lnk"
  Delete "$DESKTOP\${CHINESE_NAME}.lnk"
  Delete "$INSTDIR\datamanage.exe"
  Delete "$INSTDIR\datamanage.com"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\licences\*.txt"
  RMDir "$INSTDIR\licences"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
