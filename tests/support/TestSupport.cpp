/*
 * Implements the shared test helpers with Win32 calls: scratch folders, polling waits, folder
 * listings, process snapshots, whole-file I/O and running Linux commands. RunHost writes a shell
 * command into a script, starts it with /bin/sh through CreateProcess, and polls for an exit-code
 * file that the script renames into place last. A reader therefore never sees a half-written code.
 * UnixPath turns Windows paths into paths those scripts can use, and ShellQuote makes arguments
 * single words. ZipCheck, MakeSupportKeys and SmallDisk run their Linux tools through RunHost.
 */
#include "TestSupport.h"

#include "FileTree.h"
#include "Handles.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

ScratchDir::ScratchDir(const std::string& name, Under under)
{
    char base[MAX_PATH] = "";
    if (under == Under::Temp) {
        GetEnvironmentVariableA("TEMP", base, MAX_PATH);
        m_path = std::string(base) + "\\" + name;
    } else {
        GetCurrentDirectoryA(MAX_PATH, base);
        m_path = std::string(base) + "\\scratch\\" + name;
    }
    // Leftovers from an earlier run are deleted first, so the folder always starts empty.
    DeleteFolder(m_path, false);
    MakeDirs(m_path);
}

ScratchDir::~ScratchDir()
{
    DeleteFolder(m_path, false);
}

::testing::AssertionResult WaitFor(const std::function<bool()>& condition, unsigned timeoutMs,
                                   const std::string& what, unsigned intervalMs)
{
    // GetTickCount64 does not wrap, so the subtraction below stays correct however long the
    // machine has run.
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (condition())
            return ::testing::AssertionSuccess();
        const ULONGLONG waited = GetTickCount64() - start;
        if (waited >= timeoutMs)
            break;
        // The sleep is capped by the time left: with timeoutMs 120, intervalMs 50 and 100 ms
        // waited, it sleeps 20 ms. With timeoutMs 0 the condition is checked twice without
        // sleeping.
        Sleep(static_cast<DWORD>(std::min<ULONGLONG>(intervalMs, timeoutMs - waited)));
    }
    if (condition())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "timed out after " << timeoutMs << " ms waiting for " << what;
}

// Each entry of `folder` matching `pattern`, with whether it is a folder.
static std::vector<std::pair<std::string, bool>> Entries(const std::string& folder, const std::string& pattern)
{
    std::vector<std::pair<std::string, bool>> entries;
    WIN32_FIND_DATAA found;
    // When the search cannot be opened, for example because the folder is missing, the list is
    // empty.
    FindHandle search(FindFirstFileA((folder + "\\" + pattern).c_str(), &found));
    if (!search)
        return entries;
    do {
        const std::string name = found.cFileName;
        // A "*" search also reports "." and ".."; skipping them keeps ListInto from recursing into
        // itself or its parent.
        if (name != "." && name != "..")
            entries.emplace_back(name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    } while (FindNextFileA(search.get(), &found));
    return entries;
}

std::vector<std::string> ListNames(const std::string& folder, const std::string& pattern)
{
    std::vector<std::string> names;
    for (const auto& entry : Entries(folder, pattern))
        names.push_back(entry.first);
    return names;
}

static void ListInto(const std::string& folder, const std::string& prefix, std::set<std::string>& out)
{
    // Depth-first: a folder "a" adds "a\\", then its entries prefixed with it, such as "a\\b.txt";
    // the set sorts them all.
    for (const auto& entry : Entries(folder, "*")) {
        if (entry.second) {
            out.insert(prefix + entry.first + "\\");
            ListInto(folder + "\\" + entry.first, prefix + entry.first + "\\", out);
        } else {
            out.insert(prefix + entry.first);
        }
    }
}

std::set<std::string> ListTree(const std::string& folder)
{
    std::set<std::string> out;
    ListInto(folder, "", out);
    return out;
}

int EndChildrenOf(unsigned long parentId)
{
    FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return 0;
    int ended = 0;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
        // Only direct children are ended, not their own children; the second test skips an entry
        // naming itself as its parent.
        if (entry.th32ParentProcessID != parentId || entry.th32ProcessID == parentId)
            continue;
        KernelHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID));
        // Exit code 9, then up to 10 s wait for each child; a child is counted only when
        // TerminateProcess succeeded.
        if (process && TerminateProcess(process.get(), 9)) {
            WaitForSingleObject(process.get(), 10000);
            ++ended;
        }
    }
    return ended;
}

void WaitForProcessesNamed(const std::string& exeName, unsigned timeoutMs)
{
    FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
        // Case-insensitive exact match, so "Tool.EXE" matches "tool.exe".
        if (lstrcmpiA(entry.szExeFile, exeName.c_str()) != 0)
            continue;
        KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID));
        // Matches are waited for one after another, so the total wait can reach timeoutMs times
        // the number of matches; processes started after the snapshot are not waited for.
        if (process)
            WaitForSingleObject(process.get(), timeoutMs);
    }
}

std::string ReadFileBytes(const std::string& path)
{
    // Binary mode, so no line-ending translation; a missing or unreadable file gives an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    // Truncates any existing file; a failed open or write throws, naming the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool PathExists(const std::string& path)
{
    // True for folders as well as files.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string SourcePath(const std::string& relative)
{
    return std::string(TEST_SOURCE_DIR) + "\\" + relative;
}

std::string UnixPath(const std::string& windowsPath)
{
    std::string full = windowsPath;
    char buffer[MAX_PATH];
    // Relative paths are first made absolute against the current folder; if that fails the path is
    // used as given.
    if (GetFullPathNameA(windowsPath.c_str(), MAX_PATH, buffer, nullptr) != 0)
        full = buffer;
    // Z: is the root of the Unix file system; C: is the prefix's drive_c.
    std::string unix;
    // "Z:\tmp\x" becomes "/tmp/x" and "C:\a\b" becomes "$WINEPREFIX/drive_c/a/b" with the
    // variable's value; any other path only has its backslashes turned into slashes.
    if (full.size() >= 2 && (full[0] == 'Z' || full[0] == 'z') && full[1] == ':') {
        unix = full.substr(2);
    } else if (full.size() >= 2 && (full[0] == 'C' || full[0] == 'c') && full[1] == ':') {
        char prefix[MAX_PATH];
        GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
        unix = std::string(prefix) + "/drive_c" + full.substr(2);
    } else {
        unix = full;
    }
    for (char& c : unix)
        if (c == '\\')
            c = '/';
    return unix;
}

int RunHost(const std::string& shellCommand, std::string* output, unsigned timeoutMs)
{
    // Wine starts an ELF program through CreateProcess but cannot wait for it or read its
    // exit code, so the command runs inside a small script that leaves its output and exit
    // code in files; the exit-code file appears last (renamed into place).
    static int serial = 0;
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    // Process id plus a per-process counter make each call's file names distinct, even for several
    // test processes sharing a working folder.
    const std::string base = std::string(cwd) + "\\host-run-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++serial);
    const std::string script = base + ".sh", out = base + ".out", rc = base + ".rc";
    // A stale exit-code file from an earlier run would otherwise be read as this command's code.
    DeleteFileA(rc.c_str());
    // The command runs in a subshell with stdin from /dev/null and all output to .out; its code
    // goes to .rc.tmp and is then renamed to .rc.
    WriteFileBytes(script, "(" + shellCommand + ") >'" + UnixPath(out) + "' 2>&1 </dev/null\necho $? >'" +
                               UnixPath(rc) + ".tmp'\nmv '" + UnixPath(rc) + ".tmp' '" + UnixPath(rc) + "'\n");

    STARTUPINFOA start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION process = {};
    std::string line = "/bin/sh " + UnixPath(script);
    // -1 when the process cannot be created; the handles are closed at once because they are of no
    // use for waiting.
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process))
        return -1;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    // Counted in intervals slept, not by the clock (as always here): on a loaded machine a
    // host command gets more real time than `timeoutMs`, which the callers' limits assume.
    int code = -1;
    // A 30000 ms limit means at most 1500 checks of 20 ms each.
    for (unsigned waited = 0; waited < timeoutMs; waited += 20) {
        if (PathExists(rc)) {
            // On time-out no code is read and -1 is returned, but any output so far is still
            // passed back.
            code = std::stoi(ReadFileBytes(rc));
            break;
        }
        Sleep(20);
    }
    if (output)
        *output = ReadFileBytes(out);
    // The files are removed even after a time-out; the command itself is not stopped.
    DeleteFileA(script.c_str());
    DeleteFileA(out.c_str());
    DeleteFileA(rc.c_str());
    return code;
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

int ZipCheck(const std::string& archive, const std::vector<std::string>& arguments, std::string* output,
             unsigned timeoutMs)
{
    // The script path and archive are turned into Unix form, but arguments are only quoted, so
    // callers pass Unix paths themselves.
    std::string line = "/usr/bin/python3 " + ShellQuote(UnixPath(SourcePath("tests\\support\\zip_check.py"))) + " " +
                       ShellQuote(UnixPath(archive));
    for (const std::string& argument : arguments)
        line += " " + ShellQuote(argument);
    return RunHost(line, output, timeoutMs);
}

bool PrepareCollectorWorkstation(const std::string& folder, const std::string& ftpPath)
{
    if (!CopyFolder(SourcePath("tests\\fixtures\\e2e\\workstation"), folder, true, false))
        return false;
    bool written = true;
    // Both configuration files get the same two keys.
    for (const char* config : {"\\Current\\Trovel.ini", "\\Current\\Current_Trovel.ini"}) {
        const std::string file = folder + config;
        // The writes run before "&& written", so the second file is still written after the first
        // failed, and any failure makes the result false.
        written = WritePrivateProfileStringA("CONFIGURATION", "Local Directory", (folder + "\\Collection\\").c_str(),
                                             file.c_str()) &&
                  WritePrivateProfileStringA("CONFIGURATION", "FTP Path", ftpPath.c_str(), file.c_str()) && written;
    }
    return written;
}

bool MakeSupportKeys(const std::string& folder, std::string* output)
{
    // set -e stops the script at the first failing command, so RunHost reports a nonzero code.
    const std::string script =
        "set -e; cd '" + UnixPath(folder) +
        "'\n"
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 30 "
        "-subj '/O=Velmora/CN=Support Centre' 2>/dev/null\n"
        "openssl x509 -in cert.pem -outform DER -out cert.der\n"
        // An expired certificate needs the CA command, the only one that takes both dates.
        "touch index.txt\n"
        "printf '[ca]\\ndefault_ca=d\\n[d]\\ndatabase=index.txt\\nnew_certs_dir=.\\nrand_serial=yes\\n"
        "default_md=sha256\\npolicy=p\\n[p]\\ncommonName=supplied\\n' > ca.cnf\n"
        "openssl req -new -newkey rsa:2048 -nodes -keyout old.key -out old.csr -subj '/CN=Old Centre' "
        "2>/dev/null\n"
        "openssl ca -batch -config ca.cnf -selfsign -keyfile old.key -in old.csr -out expired.pem "
        "-startdate 20200101000000Z -enddate 20200201000000Z -notext 2>/dev/null\n"
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout ec.key -out ec.pem "
        "-days 30 -subj '/CN=EC Centre' 2>/dev/null\n"
        "head -c 700 cert.pem > truncated.pem\n"
        "printf 'not a certificate' > garbage.der\n";
    WriteFileBytes(folder + "\\make-keys.sh", script);
    return RunHost("/bin/sh '" + UnixPath(folder + "\\make-keys.sh") + "'", output) == 0;
}

// The mount point is made unique by process id and tick count.
SmallDisk::SmallDisk(const std::string& unixLink, const std::string& size)
    : m_mount("/tmp/corvida-disk-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(GetTickCount())),
      m_link("\"" + unixLink + "\"")
{
    // Directory, mount and symlink are chained with &&, so any failing step marks the disk
    // unmounted; -sfn replaces an existing link.
    m_mounted = RunHost("mkdir -p " + m_mount + " && mount -t tmpfs -o size=" + size + " tmpfs " + m_mount +
                            " && ln -sfn " + m_mount + " " + m_link,
                        &m_reason) == 0;
    if (!m_mounted) {
        // Whatever part was set up is removed again, and the shell's words are kept after a short
        // explanation.
        RunHost("umount " + m_mount + " 2>/dev/null; rmdir " + m_mount);
        m_reason = "cannot mount a small file system here (needs root): " + m_reason;
    }
}

SmallDisk::~SmallDisk()
{
    // Only a mounted disk is cleaned up: link removed, tmpfs unmounted, mount point deleted.
    if (m_mounted)
        RunHost("rm -f " + m_link + "; umount " + m_mount + "; rmdir " + m_mount);
}

}  // namespace testing_support
