// One submission: the check that the configured package carries the report, the library's
// silent run, its status polling and the judgement of what it made.
#include "Submission.h"

#include "CollectorLibrary.h"
#include "Dates.h"
#include "FileTree.h"
#include "FindFiles.h"
#include "Identification.h"
#include "Pause.h"
#include "Profile.h"
#include "ReportPackage.h"
#include "ReportStore.h"
#include "StateRegistry.h"
#include "Text.h"
#include "TrovelLib.h"
#include "ZipDirectory.h"

#include <windows.h>

#include <vector>

// The collector's configuration names this folder for its archives; the submission looks
// for them there.
#define CORVIDA_PROGRAM_FOLDER "C:\\Velmora\\Corvida"
const char* const kCorvidaFolder = CORVIDA_PROGRAM_FOLDER;
const char* const kCollectionFolder = CORVIDA_PROGRAM_FOLDER "\\Collection\\";

namespace {

// A status that keeps reading "working" although the library's silent run only returns
// once its run has ended: give up after this many polls (one per second).
const int kMaxWorkingPolls = 600;
const DWORD kWorkingPollPause = 1000;
const DWORD kStatusPause = 3000;

// The only archive in the collection folder, which a submission empties before its run.
std::string OnlyArchiveIn(const std::string& folder)
{
    std::string found;
    for (const auto& entry : ListFolder(folder)) {
        if (entry.isFolder || !EndsWith(ToLower(entry.name), ".zip"))
            continue;
        if (!found.empty())
            return std::string();
        found = folder + entry.name;
    }
    return found;
}

const char kReportNotSent[] = " The installation report has not been sent.\n ";
const char kClosing[] = "\n\n The Corvida will now be closed.";

}  // namespace

bool SubmissionHasOwnMessage(int code)
{
    return code == SubmissionReportNotCollected || code == SubmissionReportNotInArchive;
}

std::string ReportNotCollectedMessage(const std::string& device)
{
    const std::string config = std::string(kCollectorConfigFolder) + "Current_Trovel.ini";
    const std::string folder = CurrentFolder();
    std::string names, problem;
    for (int n = 0;; ++n) {
        std::string package = ReadProfileValue(config, "SELECT PACKAGE", NumberedKey(n, "Name"), 120);
        if (package.empty())
            break;
        package = package.substr(package.find_last_of('\\') + 1);
        problem = ReportPackageProblem(std::string(kCollectorConfigFolder) + "Current_Package_" + package + ".ini", folder);
        if (problem.empty())
            return std::string();  // one package that carries the report is enough
        names += (names.empty() ? "'" : ", '") + package + "'";
    }
    if (names.empty())
        problem = "No collector package is configured for it in Corvida.ini (PackageName).";
    return kReportNotSent + std::string("The collector package ") + (names.empty() ? "''" : names) +
           " of the device '" + device + "' does not collect the report, so nothing was uploaded.\n " + problem +
           "\n Please tell your site engineer. The report stays on this workstation." + kClosing;
}

std::string LocalTargetOf(const std::string& statusText)
{
    static const char kLabel[] = "Local Target: ";
    size_t start = statusText.find(kLabel);
    if (start == std::string::npos)
        return std::string();
    start += sizeof(kLabel) - 1;
    size_t end = ToLower(statusText).find(".zip", start);
    if (end == std::string::npos)
        return std::string();
    return statusText.substr(start, end + 4 - start);
}

bool ArchiveHoldsReport(const std::string& archive, const std::string& reportFile)
{
    uint32_t crc = 0, size = 0;
    std::vector<ZipEntryInfo> entries;
    if (archive.empty() || !FileCrc32(reportFile, crc, size) || !ReadZipDirectory(archive, entries))
        return false;
    const size_t slash = reportFile.find_last_of("\\/");
    const std::string name = ToLower(slash == std::string::npos ? reportFile : reportFile.substr(slash + 1));
    for (const ZipEntryInfo& entry : entries) {
        const size_t cut = entry.name.find_last_of("\\/");
        const std::string entryName = ToLower(cut == std::string::npos ? entry.name : entry.name.substr(cut + 1));
        if (entryName == name && entry.size == size && entry.crc == crc)
            return true;
    }
    return false;
}

std::string BuildCollectorOptions(const std::string& device, const std::string& serial)
{
    std::string number = StripTypedSerialPrefix(serial);
    if (!number.empty())
        return FormatText(" -p %c%s%c  -c %c%s%c", '"', device.c_str(), '"', '"', number.c_str(), '"');
    return FormatText(" -p %c%s%c ", '"', device.c_str(), '"');
}

int CCollector::SubmitReport(std::string& result, int runMode)
{
    m_nRunMode = runMode;
    WriteStateValue("Data Submission Performed", "1");
    std::string firstDate;
    if (!ReadStateValue("Data Submission Date", firstDate) || firstDate.empty())
        WriteStateValue("Data Submission Date", TodayDateText());
    DeleteFolder(kCollectionFolder, false);
    PrepareCollectorConfiguration();
    // A run whose package leaves the report out would upload an archive without it on
    // every try: nothing is run.
    const std::string refusal = ReportNotCollectedMessage(GetProductType());
    if (!refusal.empty()) {
        result = refusal;
        return SubmissionReportNotCollected;
    }
    return RunCollection(result);
}

int CCollector::RunCollection(std::string& result)
{
    const CollectorLibrary& library = GetCollectorLibrary();
    std::string device = GetProductType();
    std::string serial = ReadReportValue("GroupProduct", "ProductSerialNumber");
    std::string options = BuildCollectorOptions(device, serial);

    DWORD id = library.runFileCollectionSilent("see xml report.", "Installation Report", options.c_str());
    Pause(kStatusPause);

    int notFound = 0;
    int working = 0;
    for (;;) {
        char text[256] = {};
        const int status = library.getFileCollectionStatus(id, text);
        text[sizeof(text) - 1] = '\0';
        result = text;
        switch (status) {
        case TROVEL_STATUS_WORKING:
            // A run that never ends counts as failed.
            if (++working >= kMaxWorkingPolls)
                return SubmissionFailed;
            Pause(kWorkingPollPause);
            continue;
        case TROVEL_STATUS_NO_ENTRY:
            if (++notFound >= 3)
                return SubmissionRunNotFound;
            Pause(kStatusPause);
            continue;
        case TROVEL_STATUS_COMPLETED:
            return JudgeCompletedRun(result);
        default:  // TROVEL_STATUS_FAILED, and whatever else the library might say
            return SubmissionFailed;
        }
    }
}

int CCollector::JudgeCompletedRun(std::string& result)
{
    // The report is removed only once it is known to have gone: the archive the run made
    // must hold it (a package may not collect it).
    std::string archive = LocalTargetOf(result);
    if (archive.empty() || !FileExists(archive))
        archive = OnlyArchiveIn(kCollectionFolder);
    if (result.find("failed") != std::string::npos)
        return SubmissionFailed;
    if (!ArchiveHoldsReport(archive, kReportFile)) {
        result = kReportNotSent + std::string("The collection was made without the report "
                                              "(Data\\Corvidadata.ini could not be read into it). The report "
                                              "stays on this workstation.") +
                 kClosing;
        return SubmissionReportNotInArchive;
    }
    CompleteSubmission();
    return SubmissionSent;
}
