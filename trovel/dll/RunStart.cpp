#include "RunStart.h"

#include <cstdlib>

#include "Collector.h"
#include "RunPlan.h"
#include "Text.h"

namespace {
const int kMinuteWaitSeconds = 62;  // a little more than a minute, however the seconds fall
}  // namespace

std::string RunIdText(const std::string& timeText)
{
    return ReplaceAll(timeText, "_", "");
}

DWORD RunIdValue(const std::string& runIdText)
{
    return static_cast<DWORD>(std::strtoul(runIdText.c_str(), nullptr, 10));
}

StartFolders CollectionFolders(const std::string& localDir, const std::string& machineId,
                               const std::string& customer, const std::string& stamp)
{
    StartFolders folders;
    folders.configFolder = CollectionFolder(localDir, machineId, stamp);
    folders.runFolder =
        customer.empty() ? folders.configFolder : CollectionFolder(localDir, customer, stamp);
    return folders;
}

bool RunClaims::TryClaim(const StartFolders& folders, const std::function<bool(const std::string&)>& exists)
{
    const std::string key = ToLower(folders.runFolder);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_held.count(key) != 0 || exists(folders.configFolder) || exists(folders.runFolder))
        return false;
    // Created first wins: a claim that already exists belongs to a run in progress,
    // here or in another process.
    KernelHandle claim(CreateMutexA(nullptr, FALSE, KernelObjectName("Run", folders.runFolder).c_str()));
    if (!claim || GetLastError() == ERROR_ALREADY_EXISTS)
        return false;
    m_held[key] = std::move(claim);
    return true;
}

void RunClaims::Release(const std::string& runFolder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto held = m_held.find(ToLower(runFolder));
    if (held == m_held.end())
        return;
    m_held.erase(held);
}

bool ClaimStart(RunClaims& claims, const std::string& options, PendingRun& run, std::string& claimedFolder,
                bool waitForFreeMinute)
{
    claimedFolder.clear();
    CTrovelDefinitions defs;
    defs.LocateDefinitions();
    const std::string config = defs.CurrentConfigFile();
    std::string localDir, machineId;
    if (!config.empty()) {
        localDir = defs.ResolveLocalDirectory(config);
        defs.GetMachineId(config, machineId);
    }
    const std::string customer =
        CTrovelCollector::SanitizeName(CTrovelCollector::GetOption(options, "-customer", "-c"));

    // A run that ended earlier in this minute left its archive under the name this run
    // would take: this run waits for the next minute rather than replace it here and on
    // the server. The name keeps its form and the stamp stays the minute of the collection.
    StartFolders folders;
    for (int waited = 0;; ++waited) {
        std::string timeText;
        run.stamp = defs.MakeStamp(timeText);
        run.runIdText = RunIdText(timeText);
        folders = CollectionFolders(localDir, machineId, customer, run.stamp);
        if (localDir.empty() || GetFileAttributesA((folders.runFolder + ".zip").c_str()) == INVALID_FILE_ATTRIBUTES)
            break;
        if (!waitForFreeMinute || waited == kMinuteWaitSeconds)
            return false;  // refused as a run of this minute
        TrovelPause(1000);
    }
    run.unattended = true;
    if (!claims.TryClaim(folders, [](const std::string& path) {
            return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        }))
        return false;
    claimedFolder = folders.runFolder;
    return true;
}

std::string LocateStatusFile()
{
    CTrovelDefinitions defs;
    defs.LocateDefinitions();
    return defs.m_strStatusFile;
}
