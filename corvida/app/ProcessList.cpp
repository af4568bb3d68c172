/*
 * Builds lists of running processes by one of three methods: a Toolhelp snapshot, PSAPI
 * enumeration, or the performance data kept in the registry. The platform functions for the first
 * two are looked up once, on first use, in one shared ProcessApi. Each Refresh empties its list
 * and refills it through Add, which wraps every process in a CProcessEntry holding its id, name
 * and a handle. Next then hands out the entries once each, from a cursor that only Clear resets.
 * CountProcesses uses that cursor up, so a list counted once yields nothing more until it is
 * refreshed.
 */
#include "ProcessList.h"

#include "Text.h"

#include <tlhelp32.h>
#include <winperf.h>

#include <cstring>

namespace {

// Signatures for the functions fetched with GetProcAddress; GetModuleFileNameEx is taken in its
// ANSI form so names come back as narrow strings.
typedef HANDLE(WINAPI* CreateSnapshotFn)(DWORD, DWORD);
typedef BOOL(WINAPI* Process32Fn)(HANDLE, LPPROCESSENTRY32);
typedef BOOL(WINAPI* EnumProcessesFn)(DWORD*, DWORD, DWORD*);
typedef DWORD(WINAPI* GetModuleFileNameExFn)(HANDLE, HMODULE, LPSTR, DWORD);
typedef BOOL(WINAPI* EnumProcessModulesFn)(HANDLE, HMODULE*, DWORD, LPDWORD);

// The functions each method needs, looked up by name once per process: not every
// platform version carries all of them.
struct ProcessApi {
    CreateSnapshotFn createSnapshot = nullptr;
    Process32Fn process32First = nullptr;
    Process32Fn process32Next = nullptr;
    // True only when all three Toolhelp functions were found; callers test this flag rather than
    // the pointers.
    bool toolhelp = false;

    HMODULE psapi = nullptr;
    ModuleHandle loadedPsapi;  // set when this process had to load PSAPI itself
    EnumProcessesFn enumProcesses = nullptr;
    GetModuleFileNameExFn getModuleFileNameEx = nullptr;
    EnumProcessModulesFn enumProcessModules = nullptr;
    bool psapiAvailable = false;

    ProcessApi()
    {
        // KERNEL32 is mapped into every process, so GetModuleHandleA finds it without loading
        // anything or taking a reference.
        HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
        if (kernel != nullptr) {
            createSnapshot = reinterpret_cast<CreateSnapshotFn>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "CreateToolhelp32Snapshot")));
            process32First = reinterpret_cast<Process32Fn>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "Process32First")));
            process32Next = reinterpret_cast<Process32Fn>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "Process32Next")));
        }
        toolhelp = createSnapshot && process32First && process32Next;

        // An already loaded PSAPI is used as it is; only when none is loaded does this load one
        // and keep it in loadedPsapi.
        psapi = GetModuleHandleA("PSAPI.DLL");
        if (psapi == nullptr) {
            loadedPsapi.reset(LoadLibraryA("PSAPI.DLL"));
            psapi = loadedPsapi.get();
        }
        if (psapi != nullptr) {
            enumProcesses = reinterpret_cast<EnumProcessesFn>(
                reinterpret_cast<void*>(GetProcAddress(psapi, "EnumProcesses")));
            getModuleFileNameEx = reinterpret_cast<GetModuleFileNameExFn>(
                reinterpret_cast<void*>(GetProcAddress(psapi, "GetModuleFileNameExA")));
            enumProcessModules = reinterpret_cast<EnumProcessModulesFn>(
                reinterpret_cast<void*>(GetProcAddress(psapi, "EnumProcessModules")));
        }
        // PSAPI counts as usable only with all three functions present, since Refresh needs each
        // of them.
        psapiAvailable = enumProcesses && getModuleFileNameEx && enumProcessModules;
    }
};

ProcessApi& Api()
{
    // Function-local static: built by the first caller of any method, with the language making
    // that first construction thread-safe, and kept until the process ends.
    static ProcessApi api;
    return api;
}

}  // namespace

CProcessEntry::CProcessEntry(DWORD id, const std::string& name, HANDLE handle)
    : m_dwId(id), m_strName(name), m_hProcess(handle)
{
    // An entry given no handle opens one here with query and memory-read rights; id 0 is never
    // opened, and a failed open leaves the handle empty.
    if (!m_hProcess && id != 0)
        m_hProcess.reset(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id));
}

const CProcessEntry* CProcessList::Next()
{
    // Entries come back in the order they were added; after the last one, every call returns
    // nullptr until Clear resets the position.
    if (m_nPosition >= m_entries.size())
        return nullptr;
    return m_entries[m_nPosition++].get();
}

void CProcessList::Clear()
{
    m_entries.clear();
    m_nPosition = 0;
}

void CProcessList::Add(DWORD id, const std::string& name, HANDLE handle)
{
    // The list owns each entry, so pointers from Next stay valid until the next Clear or Refresh.
    m_entries.push_back(std::make_unique<CProcessEntry>(id, name, handle));
}

bool CToolhelpProcessList::Refresh()
{
    Clear();
    ProcessApi& api = Api();
    if (!api.toolhelp)
        return false;
    // With TH32CS_SNAPPROCESS the process id argument is ignored and the snapshot covers every
    // process in the system.
    FileHandle snapshot(api.createSnapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return false;
    PROCESSENTRY32 entry;
    // dwSize must hold the structure's size before Process32First, and it is set again before each
    // Process32Next call.
    entry.dwSize = sizeof(entry);
    BOOL ok = api.process32First(snapshot.get(), &entry);
    while (ok) {
        // Toolhelp's szExeFile is the bare executable name, the form CountProcesses compares with.
        Add(entry.th32ProcessID, entry.szExeFile);
        entry.dwSize = sizeof(entry);
        ok = api.process32Next(snapshot.get(), &entry);
    }
    // The loop ends at the first failing call; ERROR_NO_MORE_FILES marks the normal end, while any
    // other error is only logged and the partial list still counts as a success.
    if (GetLastError() != ERROR_NO_MORE_FILES)
        OutputDebugStringA("Process32(First|Next) function failed\n");
    return true;
}

bool CPsapiProcessList::Refresh()
{
    Clear();
    ProcessApi& api = Api();
    if (!api.psapiAvailable)
        return false;
    // EnumProcesses reports how many bytes it filled, so bytes / sizeof(DWORD) is the number of
    // ids, e.g. 480 bytes gives 120; at most 10000 processes are listed.
    std::vector<DWORD> ids(10000);
    DWORD bytes = 0;
    if (!api.enumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes))
        return false;
    for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
        DWORD id = ids[i];
        // A process that cannot be opened still gets an entry, but with an empty name, so it never
        // matches a name being counted.
        HANDLE process = id != 0 ? OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id) : nullptr;
        std::string name;
        if (process != nullptr) {
            // Only the first module is used, and EnumProcessModules returns the executable itself
            // first.
            std::vector<HMODULE> modules(2000);
            DWORD needed = 0;
            if (api.enumProcessModules(process, modules.data(),
                                       static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed)) {
                // The zeroed buffer is one character longer than the size passed, so it stays
                // terminated; if the call fails, the name stays empty.
                char path[MAX_PATH + 1] = {};
                api.getModuleFileNameEx(process, modules[0], path, MAX_PATH);
                name = path;
            }
        }
        // The handle opened here is passed to the entry, which holds it from then on.
        Add(id, name, process);
    }
    return true;
}

bool CPerfDataProcessList::Refresh()
{
    Clear();
    HKEY opened = nullptr;
    // Perflib\009 holds the English counter names, which is why the names matched below are
    // English literals.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows nt\\currentversion\\perflib\\009", 0,
                      KEY_READ, &opened) != ERROR_SUCCESS) {
        OutputDebugStringA("RegOpenKeyEx() failed");
        return false;
    }
    // The key is wrapped only after a successful open, so the early return above has nothing to
    // close.
    RegistryKey key(opened);
    DWORD size = 0;
    // This first query passes no buffer and only learns the size of the value.
    if (RegQueryValueExA(key.get(), "Counters", nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        OutputDebugStringA("RegQueryValueEx() failed");
        return false;
    }
    // Two extra zero bytes make sure the multi-string ends with its terminators even if the stored
    // value lacks them.
    std::vector<char> counters(size + 2, '\0');
    RegQueryValueExA(key.get(), "Counters", nullptr, nullptr, reinterpret_cast<BYTE*>(counters.data()), &size);

    // Pairs of strings: index, name.
    std::string objectIndex;
    // Counters alternates index and name, e.g. "12","Process","34","ID Process"; each name takes
    // the index read just before it, giving objectIndex "12" and idCounterIndex 34.
    DWORD idCounterIndex = 0;
    std::string previous;
    // The walk stops at the empty string that ends the multi-string, or at the reported size,
    // whichever comes first.
    for (const char* p = counters.data(); *p && p < counters.data() + size; p += std::strlen(p) + 1) {
        std::string text = p;
        if (ToLower(text) == "process")
            objectIndex = previous;
        else if (text == "ID Process")
            idCounterIndex = static_cast<DWORD>(std::strtoul(previous.c_str(), nullptr, 10));
        previous = text;
    }

    // Reading performance data opens it for the process; closing the key ends that.
    const RegistryKey performanceData(HKEY_PERFORMANCE_DATA);
    // Each ERROR_MORE_DATA restarts the query with a buffer of the returned size plus 25600, e.g.
    // 51200 becomes 76800 when got comes back as 51200.
    DWORD bufferSize = 51200;
    std::vector<BYTE> data;
    for (;;) {
        data.assign(bufferSize, 0);
        DWORD got = bufferSize;
        // The value name is the Process object's index as text, so the query asks only for that
        // object.
        LONG status = RegQueryValueExA(performanceData.get(), objectIndex.c_str(), nullptr, nullptr, data.data(), &got);
        if (status == ERROR_MORE_DATA) {
            bufferSize = got + 25600;
            continue;
        }
        // A valid block starts with the wide signature "PERF", whose four UTF-16 characters take 8
        // bytes.
        if (status != ERROR_SUCCESS || got == 0 || std::memcmp(data.data(), L"PERF", 8) != 0)
            return false;
        break;
    }

    auto* block = reinterpret_cast<PERF_DATA_BLOCK*>(data.data());
    // Only the first object is read, since only one was requested; its counter definitions follow
    // its own header.
    auto* object = reinterpret_cast<PERF_OBJECT_TYPE*>(data.data() + block->HeaderLength);
    auto* counter = reinterpret_cast<PERF_COUNTER_DEFINITION*>(reinterpret_cast<BYTE*>(object) + object->HeaderLength);
    DWORD idOffset = 0;
    // This finds where the ID Process value sits inside each instance's counter block; if no
    // definition matches, idOffset stays 0.
    for (DWORD i = 0; i < object->NumCounters; ++i) {
        if (counter->CounterNameTitleIndex == idCounterIndex)
            idOffset = counter->CounterOffset;
        counter = reinterpret_cast<PERF_COUNTER_DEFINITION*>(reinterpret_cast<BYTE*>(counter) + counter->ByteLength);
    }
    // Each instance is its own definition, with its name at NameOffset, followed by a counter
    // block whose ByteLength leads to the next instance.
    auto* instance = reinterpret_cast<PERF_INSTANCE_DEFINITION*>(reinterpret_cast<BYTE*>(object) + object->DefinitionLength);
    for (LONG i = 0; i < object->NumInstances; ++i) {
        auto* name = reinterpret_cast<const wchar_t*>(reinterpret_cast<BYTE*>(instance) + instance->NameOffset);
        char narrow[MAX_PATH] = {};
        // Instance names carry no extension, so ".exe" is added to match Toolhelp names; a name
        // that fails to convert, or an id of 0, is skipped while the walk goes on.
        int converted = WideCharToMultiByte(CP_ACP, 0, name, -1, narrow, sizeof(narrow), nullptr, nullptr);
        auto* counters = reinterpret_cast<PERF_COUNTER_BLOCK*>(reinterpret_cast<BYTE*>(instance) + instance->ByteLength);
        DWORD id = *reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(counters) + idOffset);
        if (converted != 0 && id != 0)
            Add(id, std::string(narrow) + ".exe");
        instance = reinterpret_cast<PERF_INSTANCE_DEFINITION*>(reinterpret_cast<BYTE*>(counters) + counters->ByteLength);
    }
    return true;
}

std::unique_ptr<CProcessList> CreateProcessList(ProcessListMethod method)
{
    std::unique_ptr<CProcessList> list;
    switch (method) {
    case ProcessListMethod::Toolhelp:
        OutputDebugStringA("creating a process list using the toolhelp32 library\n");
        list = std::make_unique<CToolhelpProcessList>();
        break;
    case ProcessListMethod::Psapi:
        OutputDebugStringA("creating a process list using the PSAPI.dll\n");
        list = std::make_unique<CPsapiProcessList>();
        break;
    case ProcessListMethod::PerfData:
        OutputDebugStringA("creating a process list using the NT performance database\n");
        list = std::make_unique<CPerfDataProcessList>();
        break;
    }
    // The result of Refresh is not used: a method that fails returns an empty list, because
    // Refresh clears the list first.
    list->Refresh();
    return list;
}

std::unique_ptr<CProcessList> CreateProcessList()
{
    // Toolhelp is chosen first and PSAPI second, each only when all its functions were found;
    // performance data needs neither set.
    ProcessApi& api = Api();
    if (api.toolhelp)
        return CreateProcessList(ProcessListMethod::Toolhelp);
    if (api.psapiAvailable)
        return CreateProcessList(ProcessListMethod::Psapi);
    return CreateProcessList(ProcessListMethod::PerfData);
}

int CountProcesses(CProcessList& list, const std::string& exeName)
{
    std::string wanted = ToLower(exeName);
    int count = 0;
    // The count runs from the list's current position to its end, so a second count on the same
    // list gives 0 until it is refreshed.
    while (const CProcessEntry* entry = list.Next())
        if (ToLower(entry->Name()) == wanted)
            ++count;
    return count;
}

bool IsAlreadyRunning(const std::string& exeName)
{
    std::unique_ptr<CProcessList> list = CreateProcessList();
    // The threshold is two because a copy checking for its own name finds itself as one of the
    // matches; a new list is built on each call.
    return CountProcesses(*list, exeName) >= 2;
}
