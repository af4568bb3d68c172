# The one list of what the workstation set-up installs, names and removes. Both installers
# are built from it: GenerateSetupItems.cmake writes it out as an NSIS include, a WiX
# include and a C++ header for the MSI's custom actions. Change it here, never in those.

# Names. Backslashes are doubled here and written single.
set(SETUP_NAMES
    "APP_NAME=Corvida"
    "PUBLISHER=Velmora"
    "VENDOR_DIR=C:\\Velmora"
    "INSTALL_DIR=C:\\Velmora\\Corvida"
    "VENDOR_KEY=SOFTWARE\\Velmora"
    "STATE_KEY=SOFTWARE\\Velmora\\Corvida"
    "VALUE_PRODUCT=Product"
    "VALUE_REMINDER_STARTUP=Reminder at Startup"
    "VALUE_REMINDER_SCHEDULER=Reminder by Scheduler"
    "VALUE_FIRST_LAUNCH=First Launch Flag"
    "TASK_NAME=Installation Report Reminder"
    "TASK_DEFINITION=ReminderTask.xml"
    "SAMPLE_CONFIG=Corvida.ini"
    "SAMPLE_PRODUCT=Aldera 800"
    "SAMPLE_PACKAGE=Workstation"
    "REPORT_FILE=Corvidadata.ini"
    "HELP_LINK=https://support.velmora.example/corvida")

# Programs in the program folder: installed name | CMake target | installer define.
set(SETUP_PROGRAMS
    "Corvida.exe|Corvida|CORVIDA_EXE"
    "TrovelLib.dll|TrovelLib|TROVELLIB_DLL"
    "trovel.exe|trovel|TROVEL_EXE")

# Shortcuts to Corvida.exe, all in the all-users folders, started in the program folder:
# folder (NSIS name) | name without ".lnk" | arguments | description. The start-up ones
# are the reminders. Corvida.exe removes them after a successful submission, in this order.
set(SETUP_SHORTCUTS
    "SMSTARTUP|Reminder Corvida|/resubmit|Installation report reminder"
    "DESKTOP|Corvida||Installation report"
    "STARTMENU|Corvida||Installation report"
    "SMPROGRAMS|Corvida||Installation report"
    "SMSTARTUP|Installation Report Reminder|/resubmit|Installation report reminder")

# Written into the program folder by the set-up, the program and the collector, and
# removed by the uninstall (the report in Data\ only when asked to).
set(SETUP_WRITTEN_FILES "Corvida.ini" "SupportCentre.crt" "Directory.ini" "TrovelLog.txt" "Log Corvida.txt")
set(SETUP_WRITTEN_FOLDERS "Current" "Collection")

# The default text of the directory file Directory.ini, line by line: the set-up, the report
# program and the collector all write it when they make the file. The collector writes the
# lines with a line feed each, the others with carriage return + line feed.
set(SETUP_DIRECTORY_INI_LINES "" "" " [DIRECTORY]  " "" " Path Directory= .\\ ")

# Site options: MSI public property | NSIS installer option | what it gives. One line per
# option; the MSI passes every one of them to its site check.
set(SETUP_OPTIONS
    "PRODUCT|/PRODUCT=|device model: the site configuration needs a section of that name with a PackageName"
    "CONFIG|/CONFIG=|site configuration file, installed as Corvida.ini"
    "PACKAGE|/PACKAGE=|collector package file, installed as Current\\Package_<PackageName>.ini, which must collect the report"
    "SUPPORTCERT|/SUPPORTCERT=|support centre's certificate file, installed as SupportCentre.crt and named as \"Support Certificate\""
    "FTPTLS|/FTPTLS=|required or none, written as \"FTP TLS\""
    "FTPTLSPIN|/FTPTLSPIN=|SHA-256 fingerprint of the FTP server's certificate, written as \"FTP TLS Fingerprint\"")

# Permissions of the program folder, set by the system's icacls.exe (by its full path) after
# the files are in place: what is changed ("." the program folder) | icacls arguments. The
# folder keeps only its own entries: SYSTEM and Administrators full control, Users read and
# run, so that standard users cannot replace or add a program or library where the programs
# look first. Users may add and change files inside Data, Collection and Current but not
# remove those folders, and may write, not remove, the working files beside the programs.
# The built-in accounts go by their SIDs (any language of Windows): S-1-5-18 SYSTEM,
# S-1-5-32-544 Administrators, S-1-5-32-545 Users.
set(SETUP_PERMISSIONS
    ".|/inheritance:r /grant:r *S-1-5-18:(OI)(CI)F *S-1-5-32-544:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX"
    "Data|/grant *S-1-5-32-545:(OI)(CI)(IO)M *S-1-5-32-545:(WD,AD,WEA,WA)"
    "Collection|/grant *S-1-5-32-545:(OI)(CI)(IO)M *S-1-5-32-545:(WD,AD,WEA,WA)"
    "Current|/grant *S-1-5-32-545:(OI)(CI)(IO)M *S-1-5-32-545:(WD,AD,WEA,WA)"
    "Directory.ini|/grant *S-1-5-32-545:(WD,AD,WEA,WA)"
    "TrovelLog.txt|/grant *S-1-5-32-545:(WD,AD,WEA,WA)"
    "Log Corvida.txt|/grant *S-1-5-32-545:(WD,AD,WEA,WA)")
