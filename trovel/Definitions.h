#pragma once
// The collector's definitions: CTrovelDefinitionsReader finds and reads them and writes
// nothing; CTrovelDefinitions is a run's, which installs and refreshes them.
#include <windows.h>

#include "TrovelLib.h"

#include <ctime>
#include <functional>
#include <string>
#include <vector>

// One FILES entry of a package, each field as the package file has it (trimmed). The
// fields travel apart, so a folder may hold any character, commas included.
struct TrovelFilesEntry {
    std::string filenum;
    std::string recursive;
    std::string directory;
    std::string format;
};

// The reading half: where the definitions are and what they say. It writes nothing, so
// `trovel check` and hosts looking up a status use it as a run would, without changing the
// workstation.
class CTrovelDefinitionsReader {
public:
    // ----- configuration files (ConfigFiles.cpp) -----
    std::string CurrentConfigFile();  // "Current_Trovel.ini" or "Current_Trovels.ini", or empty
    std::string MainConfigFile();     // "Trovel.ini" or "Trovels.ini", or empty
    // 1 and the value when the value read (into a buffer of `size` characters) is not
    // empty; else 0 and an empty value.
    int ReadProfile(const std::string& file, const std::string& section, const std::string& key,
                    std::string& value, DWORD size = 4000);
    int IsNewer(const std::string& fileA, const std::string& fileB, const std::string& section, int& found);
    // "Trovel", or "Trovel - <DEVICE Name>" of the current configuration (the progress
    // window's title; ProgressReport.cpp).
    std::string WindowTitle();

    // ----- packages (Packages.cpp) -----
    int CountPackages(std::string& list);
    int SelectedPackage(int index, const std::string& file, std::string& name);
    int IncludedPackage(int index, const std::string& file, std::string& name);
    void SelectionList(const std::string& file, std::string& list, int& count);
    // Filenum, Recursive, Directory and FileFormat of FILES entry `index`.
    int ReadFileEntry(int index, const std::string& packageFile, TrovelFilesEntry& entry);
    int ReadRegistryEntry(int index, const std::string& packageFile, std::string& key);
    std::string CurrentPackageFile(const std::string& name);
    std::string InstalledPackageFile(const std::string& name);

    // ----- definitions folder, service platform, machine id (DeviceSelection.cpp) -----
    // Points this object at the definitions folder that .\Directory.ini names, as a run
    // would find it; false when there is none.
    bool LocateDefinitions();
    // Sets the definitions folder (ending with a backslash) and the status file in it.
    void SetDefinitionsDir(const std::string& dir);
    int FindSystemInfo(std::string& path);
    int ReadXmlTag(const std::string& path, const std::string& marker, const std::string& tag, std::string& value);
    int GetMachineId(const std::string& configFile, std::string& id);

    std::string m_strDefDir;      // definitions folder, ends with a backslash
    std::string m_strStatusFile;  // m_strDefDir + "TrovelStatus.ini"
};

// CTrovelDefinitions: the definitions of one collection run. Each run owns one (so two
// runs of a process share nothing mutable): besides reading (CTrovelDefinitionsReader) it
// chooses and installs the device, keeps the configuration files in step, prepares the
// package files, keeps the log and asks the questions.
class CTrovelDefinitions : public CTrovelDefinitionsReader {
public:
    // ----- log and questions (Log.cpp), date stamp (Clock.cpp) -----
    // Appends one line to ".\TrovelLog.txt": a plain line, or a marked ("***") one.
    void WriteLog(const std::string& text, bool plain);
    // Logs the text, then asks it (answers IDYES without asking in unattended or quiet
    // runs). `confirm` non-zero: caption "Confirmation", else "Error".
    // `type`: MB_ flags of the message box.
    int AskUser(const std::string& text, UINT type, bool quiet, bool confirm);
    // Returns "20YY_MM_DD_HH_MM" and sets `timeText` to "HH_MM_SS", both from one reading
    // of the clock (see SetClock).
    std::string MakeStamp(std::string& timeText);
    std::string FieldOf(std::string& text, int index, std::string& out, char delimiter);

    // ----- configuration files (ConfigFiles.cpp) -----
    // "Local Directory" of section "CONFIGURATION" with %SYSTEMDRIVE% expanded (and the
    // expanded value written back into the file).
    std::string ResolveLocalDirectory(const std::string& configFile);
    int CopyDefinitionFile(const std::string& source, const std::string& target);
    void WriteDeviceIdentity(const std::string& name, const std::string& id);
    void WriteRegion(const std::string& region);

    // ----- packages (Packages.cpp) -----
    void DeleteCurrentPackages();
    void KeepCurrentPackages(const std::string& list);
    void ClearSelection();
    void RefreshCurrent(const std::string& list);
    int UpdatePackages(const std::string& baseDir, const std::string& selection, std::string& updates,
                       std::string& missing, int quiet, int refreshAll);
    // TROVEL_OUTCOME_COMPLETED the run may go on, TROVEL_OUTCOME_STOPPED_BY_USER the user
    // declined to go on without a missing package.
    int PrepareDefinitions(const std::string& baseDir, std::string& result, int refreshAll, int refreshPackages);

    // ----- directory and device selection (DeviceSelection.cpp) -----
    // TROVEL_OUTCOME_COMPLETED the run may go on, else the failure (a TrovelRunOutcome);
    // `result` gets the text.
    int SelectDevice(std::string& result);
    // The run's definitions folder in `base`; "Current" is created when there is none.
    int FindDefinitionsDir(const std::string& base, std::string& dir, int& hasConfig);
    void PublishDeviceList();
    int ChooseDevice(int detected, std::string& id, std::string& name, const std::string& baseDir,
                     std::string& deviceFile, std::string& result);
    int InstallDevice(int detected, const std::string& baseDir, const std::string& dir, std::string& result);
    int CheckDevice(const std::string& baseDir, const std::string& dir, std::string& result);

    std::string m_strDeviceType;  // device type read from SystemInfo.xml
    bool m_bSystemInfo = false;
    bool m_bUnattended = false;
    bool m_nDeviceChanged = false;  // true once the user declined updated definition files
    time_t m_time = 0;              // time of the last MakeStamp
};

// The question a run asks when shipped definition files are newer than the installed ones.
extern const char kDefinitionsUpdateQuestion[];

// The one truly process-wide value: the status file of the latest run that found its
// definitions, for hosts polling on their own threads. Guarded; empty before any run.
void PublishStatusFile(const std::string& path);
std::string PublishedStatusFile();

// The longest "Path Directory" that leaves room for the definitions files below it
// (".\Directory.ini" names a base folder; anything longer is refused as invalid).
bool BaseFolderFits(const std::string& base);

// Name of a session-wide kernel object for `path` (a file or folder), the same in every
// process: "Local\\Trovel<kind>.<hash of the full lower-case path>".
std::string KernelObjectName(const char* kind, const std::string& path);

// Name of the definitions folder among the entries of a base folder: "Trovels Package" or
// "Trovel Package" (any case), else "Current"; empty when there is none.
std::string ChooseDefinitionsFolder(const std::vector<std::string>& entries);

// Reading only, for runs and checks alike: the base folder that a directory file names
// ("Path Directory", trimmed, ending with a backslash; ".\" when the file does not exist;
// empty when the value is empty or too long), and the definitions folder in a base folder
// (ending with a backslash; empty when there is none).
std::string ReadBaseFolder(const std::string& directoryFile);
std::string FindDefinitionsFolder(const std::string& base);

// Seams for tests: a question answerer replacing the message box (empty = MessageBoxA;
// Log.cpp), and a scale for the fixed pauses (Clock.cpp).
void SetQuestionHandler(std::function<int(const std::string& text, UINT type, int confirm)> handler);
void TrovelPause(DWORD milliseconds);  // every fixed pause of the library goes through this
void SetPauseScale(double scale);      // 0 = no pause
// The clock of MakeStamp and of the same-minute check (empty = the system clock).
void SetClock(std::function<time_t()> clock);
