// The status file: a host polls the state of each run in its slot (booked, written,
// looked up under a session-wide lock), and the collection folders of runs whose process
// ended are removed on its word.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "Collector.h"
#include "Definitions.h"
#include "FileTree.h"
#include "Handles.h"
#include "Profile.h"
#include "Progress.h"
#include "SystemFacts.h"
#include "Text.h"

namespace {

const char kStatusSection[] = "StatusTrovel";
// A run without a run id (funcTrovelLib) books its state here, so that it can neither
// take nor hide a numbered slot of a run that hosts follow by its id.
const char kUnnumberedSection[] = "StatusTrovelLib";
// What a host reads for a run whose process ended while the run was still working.
const char kAbandonedText[] = "File Collection failed! The collection process ended before the run finished.";
// Longest wait for another process's update of the status file (each takes milliseconds).
const DWORD kStatusLockMs = 10000;

std::mutex g_publishedMutex;
std::string g_publishedStatusFile;

// Holds the session-wide mutex of one status file, so that the read-modify-write of a
// slot by one process never interleaves with another's. A wait that times out goes on
// unlocked rather than losing the run's state.
class StatusFileLock {
public:
    explicit StatusFileLock(const std::string& file)
    {
        if (file.empty())
            return;
        m_mutex.reset(CreateMutexA(nullptr, FALSE, KernelObjectName("Status", file).c_str()));
        if (m_mutex) {
            const DWORD waited = WaitForSingleObject(m_mutex.get(), kStatusLockMs);
            m_owned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        }
    }
    ~StatusFileLock()
    {
        if (m_owned)
            ReleaseMutex(m_mutex.get());
    }
    StatusFileLock(const StatusFileLock&) = delete;
    StatusFileLock& operator=(const StatusFileLock&) = delete;

private:
    KernelHandle m_mutex;
    bool m_owned = false;
};

// "<process id>:<process creation time>:<computer>" of this process: a slot's owner. The
// time tells a reused process id from the one that booked the slot; the computer keeps a
// host that reads a shared definitions folder from judging another machine's processes.
unsigned long long CreationTime(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::string OwnerText()
{
    return std::to_string(GetCurrentProcessId()) + ":" + std::to_string(CreationTime(GetCurrentProcess())) + ":" +
           ComputerName();
}

// True when the process named by an owner text has ended (or its id now names another).
bool OwnerEnded(const std::string& owner)
{
    const auto colon = owner.find(':');
    if (colon == std::string::npos)
        return false;  // not written by this library: nothing to judge by
    const auto second = owner.find(':', colon + 1);
    if (second != std::string::npos && ToLower(owner.substr(second + 1)) != ToLower(ComputerName()))
        return false;  // a run of another computer: its processes cannot be seen from here
    const DWORD pid = std::strtoul(owner.c_str(), nullptr, 10);
    const unsigned long long created = std::strtoull(owner.c_str() + colon + 1, nullptr, 10);
    const KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process)
        return GetLastError() != ERROR_ACCESS_DENIED;
    DWORD exitCode = 0;
    bool ended = GetExitCodeProcess(process.get(), &exitCode) && exitCode != STILL_ACTIVE;
    const unsigned long long actual = CreationTime(process.get());
    if (created != 0 && actual != 0 && created != actual)
        ended = true;
    return ended;
}

}  // namespace

void PublishStatusFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_publishedMutex);
    g_publishedStatusFile = path;
}

std::string PublishedStatusFile()
{
    std::lock_guard<std::mutex> lock(g_publishedMutex);
    return g_publishedStatusFile;
}

std::string KernelObjectName(const char* kind, const std::string& path)
{
    // Every process of the session must derive the same name for the same file: the full
    // path, in lower case, hashed (FNV-1a) to stay within the length of a name.
    char full[MAX_PATH * 2] = "";
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    const std::string key = ToLower(length > 0 && length < sizeof full ? std::string(full, length) : path);
    unsigned long long hash = 14695981039346656037ULL;
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char name[64];
    std::snprintf(name, sizeof name, "Local\\Trovel%s.%016llx", kind, hash);
    return name;
}

std::string StatusText(int code)
{
    if (static_cast<unsigned>(code) > 100)
        return "WORKING";
    if (code == TROVEL_OUTCOME_COMPLETED)
        return "COMPLETE";
    // A run stopped by its user leaves no verdict.
    if (code >= TROVEL_OUTCOME_NO_DEVICE_FILE && code <= TROVEL_OUTCOME_NO_SYSTEM_INFO)
        return "FAIL";
    return std::string();
}

int LookupStatusIn(const std::string& statusFile, DWORD runId, std::string& text)
{
    text.clear();
    StatusFileLock lock(statusFile);
    // Runs started in the same second share an id. A host asking from the process that
    // runs one of them (trovel run, the report program) is told about its own run; any
    // other asker, about the first.
    int found = -1;
    std::string owner;
    const std::string self = OwnerText();
    for (int n = 0;; ++n) {
        const std::string id = ReadProfileValue(statusFile, kStatusSection, NumberedKey(n, "ID"), 8);
        if (id.empty())
            break;
        if (std::strtoul(id.c_str(), nullptr, 10) != runId)
            continue;
        const std::string slotOwner = ReadProfileValue(statusFile, kStatusSection, NumberedKey(n, "OWNER"), 64);
        if (found < 0 || slotOwner == self) {
            found = n;
            owner = slotOwner;
        }
        if (slotOwner == self)
            break;
    }
    if (found < 0)
        return TROVEL_STATUS_NO_ENTRY;
    const std::string status = ReadProfileValue(statusFile, kStatusSection, NumberedKey(found, "STATUS"), 25);
    text = ReadProfileValue(statusFile, kStatusSection, NumberedKey(found, "DESCRIPTION"), 255);
    if (status == "FAIL")
        return TROVEL_STATUS_FAILED;
    if (status == "COMPLETE")
        return TROVEL_STATUS_COMPLETED;
    if (OwnerEnded(owner)) {
        text = kAbandonedText;
        return TROVEL_STATUS_FAILED;
    }
    return TROVEL_STATUS_WORKING;
}

// ----- CTrovelCollector -----

int CTrovelCollector::LookupStatus(DWORD runId, std::string& text)
{
    std::string file = PublishedStatusFile();
    if (file.empty()) {
        // No run yet in this process: the status file where a run would find it.
        CTrovelDefinitionsReader located;
        located.LocateDefinitions();
        file = located.m_strStatusFile;
    }
    return LookupStatusIn(file, runId, text);
}

void CTrovelCollector::WriteStatus(const TrovelProgress& record)
{
    const std::string& file = m_defs.m_strStatusFile;
    const std::string status = StatusText(record.code);
    StatusFileLock lock(file);
    if (m_strRunId.empty()) {
        m_nStatusSlot = -1;
        WriteProfileValue(file, kUnnumberedSection, "STATUS", status);
        WriteProfileValue(file, kUnnumberedSection, "DESCRIPTION", record.text);
        return;
    }
    // The stored id is read to the length of this run's id.
    const DWORD idSize = static_cast<DWORD>(m_strRunId.size() + 1);
    int n = 0;
    // A run of another process started in the same second has the same id: a run keeps to
    // the slot it booked while that slot is still its own.
    if (m_bSlotBooked && ReadProfileValue(file, kStatusSection, NumberedKey(m_nStatusSlot, "ID"), idSize) == m_strRunId &&
        ReadProfileValue(file, kStatusSection, NumberedKey(m_nStatusSlot, "OWNER"), 64) == OwnerText()) {
        n = m_nStatusSlot;
    } else {
        for (;; ++n) {
            const std::string id = ReadProfileValue(file, kStatusSection, NumberedKey(n, "ID"), idSize);
            if (id.empty() || id == m_strRunId)
                break;
        }
    }
    m_nStatusSlot = n;
    WriteProfileValue(file, kStatusSection, NumberedKey(n, "ID"), m_strRunId);
    WriteProfileValue(file, kStatusSection, NumberedKey(n, "STATUS"), status);
    WriteProfileValue(file, kStatusSection, NumberedKey(n, "DESCRIPTION"), record.text);
    WriteProfileValue(file, kStatusSection, NumberedKey(n, "OWNER"), OwnerText());
}

int CTrovelCollector::CreateStatusEntry()
{
    if (!BookStatusEntry()) {
        m_defs.WriteLog("Could not create the entry of run '" + m_strRunId + "' in the status file '" +
                            m_defs.m_strStatusFile + "'.",
                        false);
        return 0;
    }
    // Gives polling hosts time to see the entry before the first progress text.
    TrovelPause(2000);
    return 1;
}

bool CTrovelCollector::BookStatusEntry()
{
    const std::string file = m_defs.m_strStatusFile;
    StatusFileLock lock(file);
    int slot = 0;
    if (FileExists(file)) {
        slot = -1;
        for (int n = 0; n <= 10 && slot < 0; ++n)
            if (ReadProfileValue(file, kStatusSection, NumberedKey(n, "ID"), 8).empty())
                slot = n;
        if (slot < 0) {
            // All eleven taken: reuse the oldest, the later one on equal ids.
            unsigned long minimum = 0;
            for (int n = 0;; ++n) {
                const std::string id = ReadProfileValue(file, kStatusSection, NumberedKey(n, "ID"), 8);
                if (id.empty())
                    break;
                const unsigned long value = std::strtoul(id.c_str(), nullptr, 10);
                if (value <= minimum || minimum == 0) {
                    minimum = value;
                    slot = n;
                }
            }
        }
    } else {
        if (file.empty())
            return false;
        if (!FileHandle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)))
            return false;
    }

    if (m_strRunId.empty()) {
        m_nStatusSlot = -1;
        WriteProfileValue(file, kUnnumberedSection, "STATUS", "WORKING");
        WriteProfileValue(file, kUnnumberedSection, "DESCRIPTION", "");
    } else {
        m_nStatusSlot = slot;
        m_bSlotBooked = true;
        WriteProfileValue(file, kStatusSection, NumberedKey(slot, "ID"), m_strRunId);
        WriteProfileValue(file, kStatusSection, NumberedKey(slot, "STATUS"), "WORKING");
        WriteProfileValue(file, kStatusSection, NumberedKey(slot, "DESCRIPTION"), "");
        WriteProfileValue(file, kStatusSection, NumberedKey(slot, "OWNER"), OwnerText());
        // A reused slot forgets the folder of its former run (noted again once planned).
        DeleteProfileKey(file, kStatusSection, NumberedKey(slot, "FOLDER"));
    }
    return true;
}

// ----- CTrovelDefinitions -----

// ----- collection folders of runs whose process ended -----

namespace {

// The full path of `path` in lower case without a trailing backslash, for comparing.
std::string FolderKey(const std::string& path)
{
    char full[MAX_PATH * 2] = "";
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    std::string key = ToLower(length > 0 && length < sizeof full ? std::string(full, length) : path);
    while (key.size() > 3 && key.back() == '\\')
        key.pop_back();
    return key;
}

// True when `folder` is a folder directly in `localDir`: only such a folder may be removed
// on the word of the status file, whatever the file says.
bool IsCollectionFolderOf(const std::string& folder, const std::string& localDir)
{
    const std::string key = FolderKey(folder);
    const size_t cut = key.find_last_of('\\');
    if (localDir.empty() || cut == std::string::npos || folder.find('/') != std::string::npos)
        return false;
    const std::string name = key.substr(cut + 1);
    return !name.empty() && name != "." && name != ".." && key.substr(0, cut) == FolderKey(localDir);
}

}  // namespace

void CTrovelCollector::RecordCollectionFolder()
{
    const std::string& file = m_defs.m_strStatusFile;
    StatusFileLock lock(file);
    if (m_strRunId.empty()) {
        WriteProfileValue(file, kUnnumberedSection, "OWNER", OwnerText());
        WriteProfileValue(file, kUnnumberedSection, "FOLDER", m_strCollectDir);
    } else if (m_bSlotBooked && ReadProfileValue(file, kStatusSection, NumberedKey(m_nStatusSlot, "OWNER"), 64) == OwnerText()) {
        WriteProfileValue(file, kStatusSection, NumberedKey(m_nStatusSlot, "FOLDER"), m_strCollectDir);
    }
}

void CTrovelCollector::RemoveDeadRunFolders()
{
    const std::string& file = m_defs.m_strStatusFile;
    if (file.empty() || !FileExists(file))
        return;
    struct Entry {
        std::string section, folderKey, ownerKey, run;
    };
    std::vector<Entry> entries{{kUnnumberedSection, "FOLDER", "OWNER", "without a run id"}};
    StatusFileLock lock(file);
    for (int n = 0;; ++n) {
        const std::string id = ReadProfileValue(file, kStatusSection, NumberedKey(n, "ID"), 8);
        if (id.empty())
            break;
        entries.push_back({kStatusSection, NumberedKey(n, "FOLDER"), NumberedKey(n, "OWNER"), id});
    }
    for (const Entry& entry : entries) {
        const std::string folder = ReadProfileValue(file, entry.section, entry.folderKey, MAX_PATH * 2);
        // Only a folder whose run's process has ended: a live run's is never touched.
        if (folder.empty() || !OwnerEnded(ReadProfileValue(file, entry.section, entry.ownerKey, 64)))
            continue;
        if (FolderExists(folder) && IsCollectionFolderOf(folder, m_strLocalDir)) {
            const bool removed = DeleteFolder(folder, false);
            m_defs.WriteLog(std::string(removed ? "Removed" : "Could not remove") + " the collection folder '" + folder +
                                "' of run " + entry.run + ", whose process ended before the run did",
                            removed);
            if (!removed)
                continue;
        }
        WriteProfileValue(file, entry.section, entry.folderKey, "");
    }
}


