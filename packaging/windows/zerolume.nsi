; The Windows installer: zerolume.exe with its README and licence into %LOCALAPPDATA%\Programs\Zerolume
; for the current user, without administrator rights, a Start-menu shortcut, and an uninstaller that
; Settings' Apps list. An installer of another version installs over it into the same folder and
; the same Uninstall entry. makensis is given VERSION, FILES (the folder holding zerolume.exe,
; README.txt, LICENSE.txt and zerolume.ico) and OUTFILE.
Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma
; The files' dates would make each build's installer differ.
SetDateSave off

!include FileFunc.nsh
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zerolume"
!define PUBLISHER "The Zerolume developers"

Name "Zerolume"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Zerolume"
InstallDirRegKey HKCU "${KEY}" InstallLocation
Icon "${FILES}\zerolume.ico"
UninstallIcon "${FILES}\zerolume.ico"
VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "Zerolume"
VIAddVersionKey FileDescription "Zerolume ${VERSION} setup"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey CompanyName "${PUBLISHER}"
VIAddVersionKey LegalCopyright "Copyright 2026 ${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Ends the installer with the message in $R9 and status 2: on the standard error, where a silent
; install's caller reads it, and in a message box unless silent.
Function Refuse
    System::Call 'kernel32::GetStdHandle(i -12) p .r0'
    FileWrite $0 "$R9$\r$\n"
    MessageBox MB_OK|MB_ICONSTOP "$R9" /SD IDOK
    SetErrorLevel 2
    Quit
FunctionEnd

; NSIS itself ignores arguments it does not know, which would hide a mistyped /S.
Function .onInit
    ${GetParameters} $1
next:
    StrCpy $2 $1 1
    StrCmp $2 " " 0 +3
        StrCpy $1 $1 "" 1
        Goto next
    StrCmp $1 "" done
    StrCpy $2 $1 3
    StrCmpS $2 "/D=" done
    StrCpy $3 0
token:
    StrCpy $2 $1 1 $3
    StrCmp $2 "" +4
    StrCmp $2 " " +3
        IntOp $3 $3 + 1
        Goto token
    StrCpy $2 $1 $3
    StrCpy $1 $1 "" $3
    StrCmpS $2 "/S" next
    StrCmpS $2 "/NCRC" next
    StrCpy $R9 "Unknown argument: $2$\r$\nUsage: $EXEFILE [/S] [/D=folder]"
    Call Refuse
done:
FunctionEnd

Section
    ClearErrors
    CreateDirectory "$INSTDIR"
    FileOpen $0 "$INSTDIR\zerolume.exe" a
    IfErrors 0 +3
        StrCpy $R9 "Cannot write to the folder $INSTDIR"
        Call Refuse
    FileClose $0
    SetOutPath "$INSTDIR"
    File "${FILES}\zerolume.exe"
    File "${FILES}\README.txt"
    File "${FILES}\LICENSE.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Zerolume.lnk" "$INSTDIR\zerolume.exe" "" "" 0 SW_SHOWNORMAL "" \
        "Interactive Newton fractal viewer"

    WriteRegStr HKCU "${KEY}" DisplayName "Zerolume"
    WriteRegStr HKCU "${KEY}" DisplayVersion "${VERSION}"
    WriteRegStr HKCU "${KEY}" Publisher "${PUBLISHER}"
    WriteRegStr HKCU "${KEY}" DisplayIcon "$INSTDIR\zerolume.exe"
    WriteRegStr HKCU "${KEY}" InstallLocation "$INSTDIR"
    WriteRegStr HKCU "${KEY}" UninstallString '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${KEY}" NoModify 1
    WriteRegDWORD HKCU "${KEY}" NoRepair 1
    ${GetSize} "$INSTDIR" "/S=0K /G=0" $0 $1 $2
    WriteRegDWORD HKCU "${KEY}" EstimatedSize $0
SectionEnd

; Only the installed files go, and the folder only if that leaves it empty: it may hold the user's own.
Section Uninstall
    Delete "$INSTDIR\zerolume.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Zerolume.lnk"
    DeleteRegKey HKCU "${KEY}"
SectionEnd
