#pragma once
// Helpers shared by the tests: scratch folders, waiting for a state, folder listings,
// whole-file reads and writes, and running Linux tools (Wine starts ELF programs through
// CreateProcess) to check what we wrote.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

// A fresh, empty folder, removed by the destructor: "scratch\\<name>" below the test's
// working folder, or "%TEMP%\\<name>" where a test needs short paths (targets that repeat
// a source's path inside another folder).
class ScratchDir {
public:
    enum class Under { WorkingFolder, Temp };
    explicit ScratchDir(const std::string& name, Under under = Under::WorkingFolder);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "\\" + name; }

private:
    std::string m_path;
};

// Checks `condition` until it holds, sleeping `intervalMs` between checks, for at most
// `timeoutMs` (it is checked once more at the end). On time-out the failure names `what`
// and the time waited, so a test can ASSERT_TRUE/EXPECT_TRUE it as it stands.
::testing::AssertionResult WaitFor(const std::function<bool()>& condition, unsigned timeoutMs,
                                   const std::string& what = "the awaited state", unsigned intervalMs = 50);

// Names of the entries of `folder` that match `pattern` ("*.zip"), without "." and "..",
// in the order the file system lists them; empty when the folder is missing.
std::vector<std::string> ListNames(const std::string& folder, const std::string& pattern = "*");
// Relative paths of every entry below `folder` ("a\\b.txt"), folders with a trailing "\\".
std::set<std::string> ListTree(const std::string& folder);

// Waits (at most `timeoutMs` each) for every process now running with this executable name
// to end: the programs a test's subject starts without waiting for them.
void WaitForProcessesNamed(const std::string& exeName, unsigned timeoutMs = 60000);
// Ends the processes that `parentId` started and that still run (a killed program's
// children would otherwise outlive the test, and keep its output open); returns how many.
int EndChildrenOf(unsigned long parentId);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);

// Absolute Windows path of a file below the source tree ("tests\\fixtures\\...").
std::string SourcePath(const std::string& relative);
// The Unix path Wine maps a Windows path to (for Linux tools).
std::string UnixPath(const std::string& windowsPath);

// Runs a Linux shell command line (paths in Unix form), waits for it (at most
// `timeoutMs`) and returns its exit code, -1 when it did not finish; its standard output
// and error go to `output` when given.
int RunHost(const std::string& shellCommand, std::string* output = nullptr, unsigned timeoutMs = 60000);

// `text` as one word of a shell command line (single-quoted).
std::string ShellQuote(const std::string& text);

// Runs tests/support/zip_check.py (Python's zipfile, as the support centre reads archives)
// on `archive` with `arguments` (see the script: --line, --password, --test, --extract, ...;
// paths in Unix form) and returns its exit code; its output goes to `output` when given.
int ZipCheck(const std::string& archive, const std::vector<std::string>& arguments, std::string* output = nullptr,
             unsigned timeoutMs = 60000);

// The collector's workstation (tests\\fixtures\\e2e\\workstation: definitions, configuration
// and the "Logs" package) copied into `folder`, its configuration sending to `ftpPath` and
// keeping archives in "<folder>\\Collection". False when the copy failed.
bool PrepareCollectorWorkstation(const std::string& folder, const std::string& ftpPath);

// The support centre's keys, made by OpenSSL in `folder`: key.pem with its certificate
// cert.pem (RSA 2048, "/O=Velmora/CN=Support Centre", valid 30 days) and cert.der;
// expired.pem (RSA, "/CN=Old Centre", expired 2020-02-01); ec.pem (an EC key);
// truncated.pem and garbage.der (no certificate). False, with OpenSSL's words in
// `output`, when they could not be made.
bool MakeSupportKeys(const std::string& folder, std::string* output = nullptr);

// A small tmpfs (mounted as root) that the prefix sees at `unixLink`, a path of the
// prefix's Unix side ("$WINEPREFIX/..." is expanded); removed again with the object.
// Mounted() is false (and Reason() says why) where mounting is not possible.
class SmallDisk {
public:
    SmallDisk(const std::string& unixLink, const std::string& size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return m_mounted; }
    const std::string& Reason() const { return m_reason; }

private:
    std::string m_mount, m_link, m_reason;
    bool m_mounted = false;
};

}  // namespace testing_support
