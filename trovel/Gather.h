#pragma once
// The gatherer: one run's gathering of files and registry keys, package by package. It
// keeps what one gathering needs (the match table, the package in hand, the placeholders'
// values) and hands on only what it gathered (GatherOutcome, Stages.h).
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "Definitions.h"
#include "Stages.h"

class CTrovelGatherer {
public:
    CTrovelGatherer(const TrovelRunPlan& plan, CTrovelDefinitions& definitions,
                    StageProgress progress = StageProgress());
    CTrovelGatherer(const CTrovelGatherer&) = delete;
    CTrovelGatherer& operator=(const CTrovelGatherer&) = delete;

    // Every planned package: its FILES entries and its registry keys.
    void GatherPackages();
    // What was gathered so far (the list is handed on, the gatherer keeps none of it).
    GatherOutcome TakeOutcome();

    // The four fields of a FILES entry as gathering reads them; the folder ends with "\".
    struct FilesEntry {
        int filenum = 0;
        int recursive = 0;
        std::string directory;
        std::string format;
    };
    static FilesEntry ParseFilesEntry(const TrovelFilesEntry& entry);
    // Resolves the entry's placeholders and chooses the files it names.
    void GatherEntry(const TrovelFilesEntry& entry);
    void GatherFilesEntry(const FilesEntry& entry);

    // Path placeholders (PathVariables.cpp): the entry with the placeholders of its folder
    // replaced; nothing when a placeholder's source cannot be read (the entry is dropped).
    // The four cached values stay for the whole gathering.
    std::optional<FilesEntry> ResolvePathVariables(const TrovelFilesEntry& entry);
    bool LoadServicePlatformPaths();
    bool LoadEnvironmentPaths();
    std::string m_strServiceHostDir;
    std::string m_strServiceClientDir;
    std::string m_strSystemDrive;
    std::string m_strTempDir;

    // One folder search of a pattern entry: the `filenum` newest eligible matches of
    // `folder` (long-path form, ending with a backslash) are chosen. `relative` is the
    // folder's drive-relative path as the package wrote it (plus the names walked below
    // it), which places the files of a recursive search.
    void MatchAndCopy(const std::wstring& folder, const std::wstring& relative, int filenum, std::string prefix,
                      std::string suffix, std::string ext, int recursive);

    // Registry capture through the registry editor (RegistryCapture.cpp).
    void CaptureRegistryEntry(const std::string& key);
    static bool ShortKeyName(const std::string& key, std::string& out);
    bool ExportRegistryKey(const std::string& exportFile, const std::string& key);
    // Starts `file` through the shell, hidden; waits at most `waitMs` for it to end (0: no
    // wait). True when it started (and, with a wait, ended in time).
    bool RunProgram(const std::string& file, const std::string& parameters, unsigned waitMs = 0);

    // One match table serves every folder search of the gathering; its size is fixed.
    struct TrovelMatch {
        std::string name;
        unsigned long long seconds = 0;  // last write, seconds since 1970
        bool eligible = false;
    };
    enum { kMatchCapacity = 2500 };
    TrovelMatch m_aMatches[kMatchCapacity];
    int m_nMatchCount = 0;

    std::string m_strPackageName;       // the package in hand: names its folder of the archive
    std::vector<GatheredItem> m_gathered;
    int m_nMissedFiles = 0;
    unsigned m_nExportTimeoutMs;

    // A file (or folder) that could not be collected: a marked line in the log, and one
    // more for the run's summary.
    void NoteMissedFile(const std::wstring& path, const std::string& reason);
    CTrovelDefinitions& Definitions() { return m_defs; }

private:
    void ReportGatherStep();

    const TrovelRunPlan& m_plan;
    CTrovelDefinitions& m_defs;
    StageProgress m_progress;
    int m_nGatherProgress = 20;
};
