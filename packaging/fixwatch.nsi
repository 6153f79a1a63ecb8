; The Windows installer: the licence to read first, then fixwatch.exe, the
; console check fixwatch-check.exe, tern.ico, LICENSE.txt and the receiver
; guide receivers.txt in one folder, a Start-menu shortcut that starts the
; program in that folder (it loads its window icon from its working folder)
; and one that opens the receiver guide, an entry in Add/Remove Programs and
; an uninstaller.
; makensis -DVERSION=... -DFILES=<folder of the five files>
; -DOUTFILE=<setup.exe>. /S installs and uninstalls silently.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Fixwatch"

Name "Fixwatch ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Fixwatch"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

LicenseData "${FILES}/LICENSE.txt"
Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "${FILES}/fixwatch.exe"
  File "${FILES}/fixwatch-check.exe"
  File "${FILES}/tern.ico"
  File "${FILES}/LICENSE.txt"
  File "${FILES}/receivers.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The shortcut's working folder is the output path: the install folder.
  CreateShortCut "$SMPROGRAMS\Fixwatch.lnk" "$INSTDIR\fixwatch.exe" "" "$INSTDIR\tern.ico"
  ; How to bring a receiver onto a port, opened as text.
  CreateShortCut "$SMPROGRAMS\Fixwatch receiver guide.lnk" "$INSTDIR\receivers.txt"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Fixwatch"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Fixwatch developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tern.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Fixwatch.lnk"
  Delete "$SMPROGRAMS\Fixwatch receiver guide.lnk"
  Delete "$INSTDIR\fixwatch.exe"
  Delete "$INSTDIR\fixwatch-check.exe"
  Delete "$INSTDIR\tern.ico"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\receivers.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
