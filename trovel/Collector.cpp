// The run driver: one collection from device selection to the closing summary, and the
// option text that hosts pass to an unattended run.
#include "Collector.h"

#include "CollectorSettings.h"
#include "Definitions.h"
#include "FileTree.h"
#include "FtpTransport.h"
#include "Text.h"

namespace {

// Shown when an upload failed and the configuration names no server at all.
const char kDefaultFtpServer[] = "ftp.velmora.example";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Position of `key` as an option of its own in `text`: at the start or after white space,
// followed by white space, a quote or the end, and outside double-quoted values. So "-p"
// is not found inside "-product" nor inside a value such as "Print-press".
size_t FindOptionKey(const std::string& text, const std::string& key)
{
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || text.compare(i, key.size(), key) != 0)
            continue;
        const bool startsToken = i == 0 || IsBlank(text[i - 1]);
        const size_t after = i + key.size();
        const bool endsToken = after == text.size() || IsBlank(text[after]) || text[after] == '"' ||
                               text[after] == '\'';
        if (startsToken && endsToken)
            return i;
    }
    return std::string::npos;
}

// Each failure code that Run reports, with its text; a null text stands for the text the
// device selection gave. `then` is a code reported right after (0: none).
struct FailureReport {
    int code;
    const char* text;
    int then;
};
const char kDirectoryFileText[] = "Missing or invalid file '.\\Directory.ini'.";
const FailureReport kFailureReports[] = {
    {CTrovelCollector::kNoDeviceFile, nullptr, CTrovelCollector::kNoDirectoryFile},
    {CTrovelCollector::kNoDirectoryFile, kDirectoryFileText, 0},
    {CTrovelCollector::kNoMachineId, "A unique machine ID is required.", 0},
    {CTrovelCollector::kNoPackage, "No packages are available.", 0},
    {CTrovelCollector::kNoDeviceIdentity, nullptr, 0},
    {CTrovelCollector::kNoDeviceSelected, nullptr, 0},
    {CTrovelCollector::kNoProduct, "Missing or invalid Trovel Product.", 0},
    {CTrovelCollector::kDeviceNotSupported, "Device selected for Trovel is not supported.", 0},
    {CTrovelCollector::kNoSystemInfo, "Missing or invalid 'SystemInfo.xml' file.", 0},
};

}  // namespace

CTrovelCollector::CTrovelCollector(CTrovelDefinitions definitions) : m_defs(std::move(definitions)) {}

int CTrovelCollector::Run(std::string description, std::string subject, std::string& result, bool unattended,
                          std::string stamp, std::string options)
{
    m_bUnattended = m_defs.m_bUnattended = unattended;
    const TrovelRunOptions given = unattended && !options.empty() ? ParseOptions(options) : TrovelRunOptions();

    std::string machineId;
    int code = SelectDefinitions(result);
    if (code == kCompleted) {
        // Without its entry hosts cannot follow the run, but the collection is still worth
        // making and sending: the entry's failure is logged and the run goes on.
        CreateStatusEntry();
        code = ReadMachineId(machineId);
    }
    if (code == kCompleted)
        code = FindPackages();
    if (code != kCompleted) {
        ReportFailure(code, result);
        return code;
    }

    const TrovelRunPlan plan = PlanRun(m_defs, machineId, stamp, unattended, given, subject, description);
    m_strLocalDir = plan.m_strLocalDir;
    m_strCollectDir = plan.m_strCollectDir;
    RemoveDeadRunFolders();
    RecordCollectionFolder();
    PrepareLocalDirectory(plan);
    RunResults results;
    // Without the description or a whole archive there is nothing worth sending.
    const StageOutcome described = WriteDescription(plan, m_defs);
    results.failure = described.failure;
    if (described.ok) {
        ReportProgress(20, "Running...", "Running...", -1, 1);
        GatherOutcome gathered = GatherPackages(plan, m_defs, [this](int percent) { ReportGatherStep(percent); });
        results.missedFiles = gathered.missedFiles;
        PackArchive(plan, std::move(gathered.gathered), results);
        if (results.failure.empty())
            Upload(plan, results, result);
    }
    CleanUp(plan);
    Summarise(plan, results, result);
    return kCompleted;
}

int CTrovelCollector::SelectDefinitions(std::string& result)
{
    const int code = m_defs.SelectDevice(result);
    // Hosts of this process poll the status file where this run keeps it.
    if (!m_defs.m_strStatusFile.empty())
        PublishStatusFile(m_defs.m_strStatusFile);
    return code;
}

int CTrovelCollector::ReadMachineId(std::string& machineId)
{
    return m_defs.GetMachineId(m_defs.CurrentConfigFile(), machineId) ? kCompleted : kNoMachineId;
}

int CTrovelCollector::FindPackages()
{
    std::string packages;
    return m_defs.CountPackages(packages) == 0 ? kNoPackage : kCompleted;
}

void CTrovelCollector::ReportGatherStep(int percent)
{
    ReportProgress(percent, "Running...", "Running...", -1, 1);
}

void CTrovelCollector::PackArchive(const TrovelRunPlan& plan, std::vector<GatheredItem> gathered, RunResults& results)
{
    ReportProgress(80, "Zip Files", "Zip Files", -1, 1);
    const ArchiveOutcome packed = CreateArchive(plan, std::move(gathered), m_defs);
    results.missedFiles += packed.missedFiles;
    if (packed.ok)
        return;
    results.failure = packed.failure;
    m_defs.WriteLog(packed.failure, false);
}

void CTrovelCollector::Upload(const TrovelRunPlan& plan, RunResults& results, std::string& result)
{
    results.uploadTried = plan.m_bPerformFtp;
    if (!results.uploadTried)
        return;
    const SealOutcome sealed = SealArchive(plan, m_defs);
    if (!sealed.ok) {
        // Never a plain archive where a sealed one was asked for.
        results.uploadRefused = sealed.failure;
        results.uploadTried = false;
        ReportProgress(80, "Seal Archive", sealed.failure, -1, 1);
        return;
    }
    result = "Send files to FTP server.";
    ReportProgress(90, result, result, -1, plan.m_bUnattended ? 0 : 1);
    const UploadOutcome sent = UploadArchive(plan, sealed.file, m_defs);
    results.uploadOk = m_bFtpOk = sent.ok;
    if (!sent.ok) {
        result = sent.error;
        ReportProgress(80, "FTP Files", result, -1, 1);
    }
    // Why a protected connection failed is the site's to know, not a plain "no connection".
    if (!sent.ok && result.find(kTlsFailureMark) != std::string::npos)
        results.tlsFailure = Trim(result);
    // The sealed copy only travels; the zip stays in the local directory as before.
    if (sealed.file.sealed)
        DeleteFileA(sealed.file.path.c_str());
}

void CTrovelCollector::CleanUp(const TrovelRunPlan& plan)
{
    // A fixed wait the run has always made before the folder goes. Nothing here needs it (the
    // archive is closed and the upload over); it stays so hosts see the timing they know.
    TrovelPause(1000);
    if (!plan.m_strCollectDir.empty())
        DeleteFolder(plan.m_strCollectDir, false);
}

void CTrovelCollector::Summarise(const TrovelRunPlan& plan, const RunResults& results, std::string& result)
{
    const std::string summary = BuildSummary(plan, results);
    result = "Completed.";
    ReportProgress(95, "Completed.", summary, kCompleted, 1);
}

void CTrovelCollector::ReportFailure(int code, const std::string& result)
{
    for (const FailureReport& report : kFailureReports) {
        if (report.code != code)
            continue;
        const std::string text = report.text != nullptr ? report.text : result;
        ReportProgress(20, text, text, code, 0);
        if (report.then != 0)
            ReportFailure(report.then, result);
        return;
    }
}

TrovelRunOptions CTrovelCollector::ParseOptions(const std::string& options)
{
    TrovelRunOptions given;
    // The customer names the collection folder and the archive, so it is made safe for a
    // file name even when given without quotes.
    given.customer = SanitizeName(GetOption(options, "-customer", "-c"));
    given.product = GetOption(options, "-product", "-p");
    given.region = GetOption(options, "-region", "-r");
    given.subject = GetOption(options, "-subject", "-s");
    given.description = GetOption(options, "-description", "-d");
    return given;
}

std::string CTrovelCollector::GetOption(const std::string& options, const std::string& longName,
                                        const std::string& shortName)
{
    std::string copy = Trim(options);
    size_t at = FindOptionKey(copy, longName);
    size_t keyLength = longName.size();
    if (at == std::string::npos) {
        at = FindOptionKey(copy, shortName);
        keyLength = shortName.size();
    }
    if (at == std::string::npos)
        return std::string();
    copy = Trim(copy.substr(at + keyLength));
    if (!copy.empty() && copy[0] == '"') {
        const size_t close = copy.find('"', 1);
        return SanitizeName(copy.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    }
    return copy.substr(0, copy.find_first_of(" '"));
}

std::string CTrovelCollector::SanitizeName(std::string text)
{
    static const char kUnsafe[] = " /\\|?:'<>*~`^%&";
    for (char& c : text)
        if (std::string(kUnsafe).find(c) != std::string::npos)
            c = '_';
    return text;
}

std::string CTrovelCollector::BuildSummary(const TrovelRunPlan& plan, const RunResults& results)
{
    std::string out = ComposeSummary(results.uploadTried, results.uploadOk, plan.m_strSelectedPackages,
                                     plan.m_strZipPath, FtpServerName(plan.m_strFtpTarget), results.failure,
                                     results.missedFiles, results.uploadRefused);
    if (!results.tlsFailure.empty())
        out += "\r\n" + results.tlsFailure;
    return out;
}

std::string CTrovelCollector::ComposeSummary(bool uploadTried, bool uploadOk, const std::string& packages,
                                             const std::string& zipPath, const std::string& ftpServer,
                                             const std::string& failure, int missedFiles,
                                             const std::string& uploadRefused)
{
    // Hosts judge a run by "failed" in this text: only a run without a whole archive, with
    // a failed upload or with an archive that could not be made ready to send may say it.
    const bool failed = !failure.empty() || (uploadTried && !uploadOk) || !uploadRefused.empty();
    std::string out = failed ? "File Collection failed!\r\n" : "File Collection completed successfully:\r\n";
    if (!failure.empty())
        out += failure + "\r\n";
    else if (!uploadRefused.empty())
        out += uploadRefused + "\r\n";
    out += "\r\n" + PackageLine(packages);
    if (missedFiles > 0)
        out += "\r\n" + std::to_string(missedFiles) + " file(s) could not be collected (see TrovelLog.txt).";
    if (!failure.empty())
        return out + "\r\nNo archive was made; FTP not performed.";
    out += "\r\nLocal Target: " + zipPath;
    out += "\r\n";
    if (!uploadTried)
        out += "FTP not performed.";
    else if (uploadOk)
        out += "FTP Server: " + ftpServer + ".";
    else
        out += "A connection to FTP server " + (ftpServer.empty() ? std::string(kDefaultFtpServer) : ftpServer) +
               " could not be established.";
    return out;
}

std::string CTrovelCollector::PackageLine(const std::string& packages)
{
    std::string list;
    size_t lines = 1;
    size_t start = 0;
    while (start < packages.size()) {
        size_t comma = packages.find(',', start);
        if (comma == std::string::npos)
            comma = packages.size();
        const std::string name = packages.substr(start, comma - start);
        start = comma + 1;
        if (name.empty())
            continue;
        if (list.size() + name.size() > 65 * lines) {
            list += "\n";
            ++lines;
        }
        list += name + ",";
    }
    if (!list.empty())
        list.pop_back();
    return "Collected Packages: " + (list.empty() ? std::string("<no packages>") : list) + ".";
}

std::string CTrovelCollector::FtpServerName(const std::string& target)
{
    return target.substr(0, target.find('\\'));
}
