; SPDX-FileCopyrightText: The Kestrix developers
; SPDX-License-Identifier: GPL-3.0-or-later

; The Windows setup program, Kestrix-VERSION-setup.exe, made by makensis from
; the portable folder (cmake/MakeInstaller.cmake passes the defines below).
; It installs for the current user (no administrator rights needed) or for
; all users, adds a Start-menu entry and an entry in Apps & features, and
; writes an uninstaller. The mark kestrix.installed beside kestrix.exe makes
; the copy keep its settings in %APPDATA%\Kestrix\kestrix.ini.
;
; Defines: VERSION (1.0.0.0), DISPLAY_VERSION (1.0, as the About window shows it), PUBLISHER, WEBSITE, ICON, OUTFILE,
; COPYRIGHT, WELCOME_BITMAP and HEADER_BITMAP (the logo on the pages), and
; INSTALL_FILES and UNINSTALL_FILES, the generated File and Delete lines.
; Silent: /S, with /CurrentUser (the default) or /AllUsers; /D=FOLDER last.
;
; It runs with the rights of whoever starts it (asInvoker): a per-user
; install needs no others, and "Run Kestrix" then starts the program as that
; user. /AllUsers asks for administrator rights (UAC) when it does not have
; them and waits for the setup program it starts with them.

; kestrix.exe is x86-64 only; so is its setup program, which runs where a
; 64-bit Wine without its 32-bit half does.
Target amd64-unicode
SetCompressor /SOLID lzma
; No file times in the installer: the same folder gives the same bytes.
SetDateSave off
ManifestDPIAware true

!define PRODUCT "Kestrix"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrix"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
; After MultiUser.nsh, which asks for "highest" to offer both modes: a
; per-user install runs asInvoker; .onInit asks for rights for /AllUsers.
RequestExecutionLevel user

Name "${PRODUCT}"
OutFile "${OUTFILE}"

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"
BrandingText "${PRODUCT} ${DISPLAY_VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEFINISHPAGE_BITMAP "${WELCOME_BITMAP}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${WELCOME_BITMAP}"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "${HEADER_BITMAP}"
!define MUI_HEADERIMAGE_UNBITMAP "${HEADER_BITMAP}"
; Through Explorer, so that the program runs as the user even after a setup
; program that has administrator rights.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Run Kestrix"
!define MUI_FINISHPAGE_RUN_FUNCTION RunKestrix
!define MUI_FINISHPAGE_LINK "${WEBSITE}"
!define MUI_FINISHPAGE_LINK_LOCATION "${WEBSITE}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_UNPAGE_FINISH
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    ; /AllUsers without administrator rights: the same setup program again,
    ; with them (the UAC prompt), waited for. /Elevated marks that run, so
    ; that a refusal ends there instead of asking again.
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/AllUsers" $R1
    ${IfNot} ${Errors}
        UserInfo::GetAccountType
        Pop $R1
        ClearErrors
        ${GetOptions} $R0 "/Elevated" $R2
        ${If} $R1 != "Admin"
        ${AndIf} ${Errors}
            ExecShellWait "runas" "$EXEPATH" "/Elevated $R0"
            Quit
        ${EndIf}
    ${EndIf}
    !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Function RunKestrix
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\kestrix.exe"'
FunctionEnd

; Windows keeps the file of a running program open: kestrix.exe or
; kestrix-cli.exe of this folder that cannot be opened for writing is
; running, and its files are not replaced or removed until it has ended.
!macro KESTRIX_WAIT_UNTIL_CLOSED
    ${Do}
        StrCpy $R9 ""
        ${If} ${FileExists} "$INSTDIR\kestrix.exe"
            ClearErrors
            FileOpen $R8 "$INSTDIR\kestrix.exe" a
            ${If} ${Errors}
                StrCpy $R9 "kestrix.exe"
            ${Else}
                FileClose $R8
            ${EndIf}
        ${EndIf}
        ${If} $R9 == ""
        ${AndIf} ${FileExists} "$INSTDIR\kestrix-cli.exe"
            ClearErrors
            FileOpen $R8 "$INSTDIR\kestrix-cli.exe" a
            ${If} ${Errors}
                StrCpy $R9 "kestrix-cli.exe"
            ${Else}
                FileClose $R8
            ${EndIf}
        ${EndIf}
        ${If} $R9 == ""
            ${Break}
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "Kestrix ($R9) is running from $INSTDIR.$\r$\n$\r$\nClose it, then choose Retry." \
            /SD IDCANCEL IDRETRY +2
        Abort "Kestrix ($R9) is running from $INSTDIR."
    ${Loop}
!macroend

Section "${PRODUCT}"
    !insertmacro KESTRIX_WAIT_UNTIL_CLOSED
    SetOutPath "$INSTDIR"
    !include "${INSTALL_FILES}"
    SetOutPath "$INSTDIR"

    ; The mark that kestrix.exe looks for beside itself.
    FileOpen $0 "$INSTDIR\kestrix.installed" w
    FileWrite $0 "This copy of Kestrix was installed by its setup program. It keeps its$\r$\n"
    FileWrite $0 "settings per user in %APPDATA%\Kestrix\kestrix.ini.$\r$\n"
    FileClose $0

    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; SetShellVarContext (MultiUser) makes these the user's or everyone's.
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kestrix.exe" "" "$INSTDIR\kestrix.exe" 0

    ; Apps & features, in HKCU or HKLM as the install mode has it (SHCTX).
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${DISPLAY_VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${WEBSITE}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\kestrix.exe$\",0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "HelpLink" "${WEBSITE}"
    ; _?= runs the uninstaller in place, so that whoever starts it waits
    ; until it has finished (without it, it starts a copy of itself and
    ; returns at once).
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
        "$\"$INSTDIR\uninstall.exe$\" /$MultiUser.InstallMode _?=$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
        "$\"$INSTDIR\uninstall.exe$\" /$MultiUser.InstallMode /S _?=$INSTDIR"
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, as Apps & features shows it.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; Removes exactly what the setup program put there; the user's settings in
; %APPDATA%\Kestrix stay, as does anything else in the folder.
Section "Uninstall"
    !insertmacro KESTRIX_WAIT_UNTIL_CLOSED
    !include "${UNINSTALL_FILES}"
    Delete "$INSTDIR\kestrix.installed"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
    ; Out of the folder, which is then no one's current folder.
    SetOutPath "$TEMP"
    ${If} $EXEDIR == $INSTDIR
        ; Run in place (_?=), so that whoever started it has waited for all
        ; of the above. Its own file stays open until it ends: a hidden
        ; command removes it and the folder a moment later.
        ExecShell "open" "$SYSDIR\cmd.exe" \
            '/c ping -n 3 127.0.0.1 >nul & del /f /q "$INSTDIR\uninstall.exe" & rmdir "$INSTDIR"' SW_HIDE
    ${Else}
        Delete "$INSTDIR\uninstall.exe"
        RMDir "$INSTDIR"
    ${EndIf}
SectionEnd
