; SPDX-FileCopyrightText: The Kestrix developers
; SPDX-License-Identifier: GPL-3.0-or-later

; The Windows setup program, Kestrix-VERSION-setup.exe, made by makensis from
; the portable folder (cmake/MakeInstaller.cmake passes the defines below).
; It installs for the current user (no administrator rights needed) or for
; all users, adds a Start-menu entry and an entry in Apps & features, and
; writes an uninstaller. The mark kestrix.installed beside kestrix.exe makes
; the copy keep its settings in %APPDATA%\Kestrix\kestrix.ini.
;
; Defines: VERSION (1.0.0.0), DISPLAY_VERSION (1.0, as the About window shows it), PUBLISHER, WEBSITE, ICON, OUTFILE, and
; INSTALL_FILES and UNINSTALL_FILES, the generated File and Delete lines.
; Silent: /S, with /CurrentUser (the default) or /AllUsers; /D=FOLDER last.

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

Name "${PRODUCT}"
OutFile "${OUTFILE}"

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\kestrix.exe"

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "${PRODUCT}"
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
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
        "$\"$INSTDIR\uninstall.exe$\" /$MultiUser.InstallMode"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
        "$\"$INSTDIR\uninstall.exe$\" /$MultiUser.InstallMode /S"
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
    !include "${UNINSTALL_FILES}"
    Delete "$INSTDIR\kestrix.installed"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
