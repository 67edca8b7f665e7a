; The Windows installer of Corvane. It installs the Windows tree (the build's bin/), writes AppConfig.xml beside
; the uninstaller, registers the installation under the uninstall root and makes the desktop shortcut and the
; start-menu folder, all exactly where the uninstaller looks for them. Built by the CMake target "installer"
; (cmake/CorvaneInstaller.cmake), which defines:
;   VERSION     the file version, four dotted numbers
;   OUTFILE     the installer to write
;   GENERATED   the folder holding files.nsh (the files and the list of them) and appconfig.nsh (AppConfig.xml)
;   GUID, NAME_EN, NAME_CH, PUBLISHER, COPYRIGHT
;   COMPRESSOR  optional: NSIS's compressor instead of solid LZMA
; Command line: /S installs silently; /D=<folder>, last and unquoted (it may hold spaces), installs there.
; Exit codes: 0 installed; 1 cancelled by the user; 2 refused because Corvane.exe runs, or failed.

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
!ifdef COMPRESSOR
SetCompressor ${COMPRESSOR}
!else
SetCompressor /SOLID lzma
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include TextFunc.nsh
!include WordFunc.nsh
!include StrFunc.nsh
${StrStr}

!define PROGRAM "Corvane.exe"
!define UNINSTALLER "uninstaller.exe"
; What this installer put into the installation folder, so that the next version can take it away first.
!define FILE_LIST "InstalledFiles.lst"
; The uninstaller, a 32-bit program, reads this key in the 32-bit view of the registry, which is
; SOFTWARE\Wow6432Node\... on a 64-bit Windows; this installer is 32-bit too and writes the same view.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${GUID}"

Name "${NAME_EN}"
OutFile "${OUTFILE}"
; Program Files (x86)\Corvane on a 64-bit Windows. An installed version's folder wins, so that an update lands on it.
InstallDir "$PROGRAMFILES32\${NAME_EN}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NAME_EN} ${VERSION}"

Var AppConfigInstallPath
Var AppConfigHandle
Var ShortcutName

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString HostRunning ${LANG_ENGLISH} "${NAME_EN} is running. Close ${NAME_EN}, then choose Retry to go on with the installation, or Cancel to stop it."
LangString HostRunning ${LANG_SIMPCHINESE} "${NAME_EN} 正在运行。请先关闭 ${NAME_EN}，然后选择“重试”继续安装，或选择“取消”停止安装。"
LangString NotWritten ${LANG_ENGLISH} "The installation could not be completed: $INSTDIR\AppConfig.xml or the registration of ${NAME_EN} could not be written."
LangString NotWritten ${LANG_SIMPCHINESE} "无法完成安装：无法写入 $INSTDIR\AppConfig.xml 或 ${NAME_EN} 的注册信息。"
LangString UninstallShortcut ${LANG_ENGLISH} "Uninstall ${NAME_EN}"
LangString UninstallShortcut ${LANG_SIMPCHINESE} "卸载 ${NAME_EN}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${NAME_EN}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${NAME_EN} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"

!include "${GENERATED}/files.nsh"
!include "${GENERATED}/appconfig.nsh"

; Pushes 1 when a process runs from an executable named Corvane.exe, else 0 (the uninstaller's own check,
; without its regard for letter case).
Function IsHostRunning
    Push $R0
    Push $R1
    Push $R2
    Push $R3
    Push $R4
    StrCpy $R4 0
    ; TH32CS_SNAPPROCESS; INVALID_HANDLE_VALUE is -1.
    System::Call 'kernel32::CreateToolhelp32Snapshot(i 2, i 0) p .R0'
    ${If} $R0 != -1
        ; PROCESSENTRY32W: dwSize (556 here), cntUsage, th32ProcessID, th32DefaultHeapID, th32ModuleID,
        ; cntThreads, th32ParentProcessID, pcPriClassBase, dwFlags, szExeFile[260].
        System::Call '*(&l4, i, i, p, i, i, i, i, i, &w260) p .R1'
        System::Call 'kernel32::Process32FirstW(p R0, p R1) i .R2'
        ${DoWhile} $R2 <> 0
            System::Call '*$R1(i, i, i, p, i, i, i, i, i, &w260 .R3)'
            ${If} $R3 == "${PROGRAM}"
                StrCpy $R4 1
                ${Break}
            ${EndIf}
            System::Call 'kernel32::Process32NextW(p R0, p R1) i .R2'
        ${Loop}
        System::Free $R1
        System::Call 'kernel32::CloseHandle(p R0)'
    ${EndIf}
    StrCpy $R0 $R4
    Pop $R4
    Pop $R3
    Pop $R2
    Pop $R1
    Exch $R0
FunctionEnd

; The host keeps its files open and changes installation-wide settings: nothing is touched while it runs. The user
; may close it and retry; silently, or on Cancel, the installer ends with exit code 2.
Function CheckHostNotRunning
    retry:
    Call IsHostRunning
    Pop $0
    StrCmp $0 0 done
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(HostRunning)" /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Quit
    done:
FunctionEnd

; Removes what the installed version's installer put here (its list), so that an update leaves nothing stale.
; Only plain paths inside the installation folder are acted on; folders go only when empty.
Function RemovePreviousFiles
    IfFileExists "$INSTDIR\${FILE_LIST}" 0 done
    ClearErrors
    FileOpen $0 "$INSTDIR\${FILE_LIST}" r
    IfErrors done
    ${Do}
        ClearErrors
        FileReadUTF16LE $0 $1
        ${If} ${Errors}
            ${Break}
        ${EndIf}
        ${TrimNewLines} "$1" $1
        StrCpy $2 $1 2
        StrCpy $3 $1 "" 2
        StrCpy $4 $3 1
        ${StrStr} $5 "$3" ".."
        ${StrStr} $6 "$3" ":"
        ${StrStr} $7 "$3" "*"
        ${StrStr} $8 "$3" "?"
        ${If} $3 == ""
        ${OrIf} $4 == "\"
        ${OrIf} $4 == "/"
        ${OrIf} $5 != ""
        ${OrIf} $6 != ""
        ${OrIf} $7 != ""
        ${OrIf} $8 != ""
            ${Continue}
        ${EndIf}
        ${If} $2 == "F "
            Delete "$INSTDIR\$3"
        ${ElseIf} $2 == "D "
            RMDir "$INSTDIR\$3"
        ${EndIf}
    ${Loop}
    FileClose $0
    Delete "$INSTDIR\${FILE_LIST}"
    done:
FunctionEnd

; Pops a text and writes it to $AppConfigHandle as UTF-8, the encoding AppConfig.xml declares.
Function WriteAppConfigText
    Exch $R0
    Push $R1
    Push $R2
    Push $R3
    ; CP_UTF8; the length counts the terminating zero, which is not written.
    System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w R0, i -1, p 0, i 0, p 0, p 0) i .R1'
    ${If} $R1 > 1
        System::Alloc $R1
        Pop $R2
        System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w R0, i -1, p R2, i R1, p 0, p 0)'
        IntOp $R1 $R1 - 1
        System::Call 'kernel32::WriteFile(p $AppConfigHandle, p R2, i R1, *i .R3, p 0) i .R3'
        System::Free $R2
        ${If} $R3 == 0
            SetErrors
        ${EndIf}
    ${EndIf}
    Pop $R3
    Pop $R2
    Pop $R1
    Pop $R0
FunctionEnd

; The installation description the uninstaller reads. InstallPath is the folder that holds the installation,
; with a closing backslash: the uninstaller appends SoftwareNameEN to it.
Function WriteAppConfig
    ${GetParent} "$INSTDIR" $AppConfigInstallPath
    StrCpy $AppConfigInstallPath "$AppConfigInstallPath\"
    ${WordReplace} "$AppConfigInstallPath" "&" "&amp;" "+" $AppConfigInstallPath
    ClearErrors
    FileOpen $AppConfigHandle "$INSTDIR\AppConfig.xml" w
    ${IfNot} ${Errors}
        Call WriteAppConfigLines
        FileClose $AppConfigHandle
    ${EndIf}
FunctionEnd

Function WriteRegistration
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME_EN}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM}"
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
FunctionEnd

; The uninstaller removes <name>.lnk from the user's and the public desktop and the folder <name> from the user's
; own start menu, for the English name and for the Chinese name as the system's ANSI code page spells it. The
; Chinese name is used where that code page represents it exactly; elsewhere it would not be found again.
Function ChooseShortcutName
    StrCpy $ShortcutName "${NAME_EN}"
    System::Alloc 1024
    Pop $1
    ; CP_ACP, WC_NO_BEST_FIT_CHARS; the last argument says whether a character had no place in the code page.
    StrCpy $2 1
    System::Call 'kernel32::WideCharToMultiByte(i 0, i 0x400, w "${NAME_CH}", i -1, p r1, i 1024, p 0, *i .r2) i .r0'
    System::Free $1
    ${If} $0 > 1
    ${AndIf} $2 == 0
        StrCpy $ShortcutName "${NAME_CH}"
    ${EndIf}
FunctionEnd

Function MakeShortcuts
    SetShellVarContext current
    Call ChooseShortcutName
    ; A shortcut's working folder is the output folder when it is made: the installation.
    SetOutPath "$INSTDIR"
    CreateShortCut "$DESKTOP\$ShortcutName.lnk" "$INSTDIR\${PROGRAM}"
    CreateDirectory "$SMPROGRAMS\$ShortcutName"
    CreateShortCut "$SMPROGRAMS\$ShortcutName\$ShortcutName.lnk" "$INSTDIR\${PROGRAM}"
    CreateShortCut "$SMPROGRAMS\$ShortcutName\$(UninstallShortcut).lnk" "$INSTDIR\${UNINSTALLER}"
FunctionEnd

; A package that the host's update check downloaded runs from a folder of its own in the temporary folder: once it
; has installed, it goes at the next restart, with that folder (removed only if empty by then). An installer
; started from anywhere else is the user's own file and stays.
Function .onInstSuccess
    GetFullPathName $0 "$TEMP"
    GetFullPathName $1 "$EXEDIR"
    ${GetParent} "$1" $2
    ; MOVEFILE_DELAY_UNTIL_REBOOT
    ${If} $1 == $0
        System::Call 'kernel32::MoveFileExW(w "$EXEPATH", p 0, i 4)'
    ${ElseIf} $2 == $0
        System::Call 'kernel32::MoveFileExW(w "$EXEPATH", p 0, i 4)'
        System::Call 'kernel32::MoveFileExW(w "$1", p 0, i 4)'
    ${EndIf}
FunctionEnd

Function .onInit
    SetRegView 32
    Call CheckHostNotRunning
FunctionEnd

Section "-${NAME_EN}"
    SetRegView 32
    ; The host may have been started since the installer was.
    Call CheckHostNotRunning
    SetOutPath "$INSTDIR"
    Call RemovePreviousFiles
    !insertmacro CORVANE_INSTALL_FILES
    SetOutPath "$INSTDIR"
    ClearErrors
    Call WriteFileList
    Call WriteAppConfig
    Call WriteRegistration
    ${If} ${Errors}
        MessageBox MB_OK|MB_ICONSTOP "$(NotWritten)" /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    Call MakeShortcuts
SectionEnd
