#pragma once
// CTrovelCollector: one collection run, from device selection to upload. The worker thread
// that runs it owns it from start to end, with the run's own definitions (CTrovelDefinitions),
// so two runs of one process share no mutable state. Run plans the run once (RunPlan.h) and
// calls the stages (Stages.h) in order; the collector itself keeps only the run's status.
#include <windows.h>

#include <string>
#include <vector>

#include "Definitions.h"
#include "RunPlan.h"
#include "Stages.h"

class CTrovelCollector {
public:
    // What Run returns and reports (the codes hosts and the status file have always seen).
    enum Outcome {
        kCompleted = TROVEL_OUTCOME_COMPLETED,
        kNoDeviceFile = TROVEL_OUTCOME_NO_DEVICE_FILE,
        kNoDirectoryFile = TROVEL_OUTCOME_NO_DIRECTORY_FILE,
        kNoMachineId = TROVEL_OUTCOME_NO_MACHINE_ID,
        kNoPackage = TROVEL_OUTCOME_NO_PACKAGE,
        kNoDeviceIdentity = TROVEL_OUTCOME_NO_DEVICE_IDENTITY,
        kNoDeviceSelected = TROVEL_OUTCOME_NO_DEVICE_SELECTED,
        kNoProduct = TROVEL_OUTCOME_NO_PRODUCT,
        kDeviceNotSupported = TROVEL_OUTCOME_DEVICE_NOT_SUPPORTED,
        kNoSystemInfo = TROVEL_OUTCOME_NO_SYSTEM_INFO,
        kStoppedByUser = TROVEL_OUTCOME_STOPPED_BY_USER,  // nothing more is reported
    };

    // A run starts from fresh definitions; tests pass prepared ones.
    explicit CTrovelCollector(CTrovelDefinitions definitions = CTrovelDefinitions());

    // ----- run driver (Collector.cpp) -----
    // The whole run: checks, plan, then the stages of Stages.h in order; returns an Outcome
    // (kCompleted also when packing or the upload failed: the summary says so).
    int Run(std::string description, std::string subject, std::string& result, bool unattended,
            std::string stamp, std::string options);
    // Reads -customer/-c, -product/-p, -region/-r, -subject/-s, -description/-d; the
    // customer is made safe to name a file.
    static TrovelRunOptions ParseOptions(const std::string& options);
    // Value of one option ("" when absent); a double-quoted value passes through SanitizeName.
    static std::string GetOption(const std::string& options, const std::string& longName,
                                 const std::string& shortName);
    // Each of  /\|?:'<>*~`^%&  becomes "_", so the text can name a file.
    static std::string SanitizeName(std::string text);

    // What the stages of a run came to, as the closing summary reports it.
    struct RunResults {
        bool uploadTried = false;     // this run attempted the upload
        bool uploadOk = false;
        std::string failure;          // why the run has no whole archive (empty: it has one)
        std::string uploadRefused;    // why the archive could not be made ready to send
        std::string tlsFailure;       // why the FTP connection's TLS failed (the upload's text)
        int missedFiles = 0;          // files/keys that could not be collected, each logged by name
    };
    // The closing summary of the run, from its plan and what its stages came to.
    static std::string BuildSummary(const TrovelRunPlan& plan, const RunResults& results);
    // The summary from plain facts: `packages` holds the names, each followed by ",".
    // `failure` (why no whole archive exists) makes it a failed collection without upload;
    // `missedFiles` adds a line for items that could not be collected; `uploadRefused`
    // (why the archive could not be made ready to send) makes it a failed run whose
    // archive stays local.
    static std::string ComposeSummary(bool uploadTried, bool uploadOk, const std::string& packages,
                                      const std::string& zipPath, const std::string& ftpServer,
                                      const std::string& failure = std::string(), int missedFiles = 0,
                                      const std::string& uploadRefused = std::string());
    // "Collected Packages: ..." with lines wrapped after about 65 characters.
    static std::string PackageLine(const std::string& packages);
    // Server part of an "FTP Path" / "FTP Server" value: the text before its first backslash.
    static std::string FtpServerName(const std::string& target);

    CTrovelDefinitions& Definitions() { return m_defs; }

    // What the status file tells of this run (Status.cpp): its id and slot, whether the
    // upload succeeded, and where its folders are (so that a later run can remove the
    // collection folder of a run whose process ended).
    std::string m_strRunId;
    bool m_bUnattended = false;
    bool m_bFtpOk = false;
    std::string m_strLocalDir;
    std::string m_strCollectDir;

    // ----- status file (StatusFile.cpp) and progress (ProgressReport.cpp) -----
    // Logs the text, then posts a TrovelProgress (Progress.h) to the progress window when
    // one exists, else writes the run's status slot.
    void ReportProgress(int percent, std::string title, std::string text, int code, int flag);
    // Books the run's slot as "WORKING" (owned by this process), then pauses so polling
    // hosts see it; 0 when the status file cannot be created.
    int CreateStatusEntry();
    void WriteStatus(const struct TrovelProgress& record);
    // Needs no running collector: reads the status file the latest run of this process
    // published, else the one below the current folder. 0 working, 1 completed, 2 failed
    // (also a WORKING run whose process has ended), 3 no entry; `text` gets the description.
    static int LookupStatus(DWORD runId, std::string& text);
    int m_nStatusSlot = 0;  // -1 for a run without a run id (its status has its own section)
    // Notes the run's collection folder in its status entry, so that a later run can
    // remove it should this run's process end before the run does.
    void RecordCollectionFolder();
    // Removes the collection folders (in the local directory) that the status file notes
    // for runs whose process has ended, each logged by name; a live run's stays.
    void RemoveDeadRunFolders();

private:
    // The checks before a run is planned (Collector.cpp), in order.
    int SelectDefinitions(std::string& result);
    int ReadMachineId(std::string& machineId);
    int FindPackages();
    // The steps of Run around the stages: what they report and how they end.
    void ReportGatherStep(int percent);
    void PackArchive(const TrovelRunPlan& plan, std::vector<GatheredItem> gathered, RunResults& results);
    void Upload(const TrovelRunPlan& plan, RunResults& results, std::string& result);
    void CleanUp(const TrovelRunPlan& plan);
    void Summarise(const TrovelRunPlan& plan, const RunResults& results, std::string& result);
    // Reports a failed run's code with its text (`result`: the selection's own text).
    void ReportFailure(int code, const std::string& result);
    // The locked part of CreateStatusEntry: the slot written with this process as owner.
    bool BookStatusEntry();

    CTrovelDefinitions m_defs;
    bool m_bSlotBooked = false;  // CreateStatusEntry wrote m_nStatusSlot for this run
};
