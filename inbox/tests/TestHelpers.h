#pragma once
// Shared pieces of the inbox tests: a throw-away folder, the generated archives, running
// the inbox program.
#include <string>

namespace inbox::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The folder of archives that make_archives.py builds, made once per test run.
const std::string& Archives();

// Copies one of those archives (or any file) into `folder` under `name`.
void CopyFile(const std::string& from, const std::string& to);

struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};
// Runs a shell command line (arguments quoted by the caller with Quote).
RunResult RunCommand(const std::string& commandLine);
std::string Quote(const std::string& text);

// Every file below `root` whose name contains `part`.
bool TreeHasFileNamed(const std::string& root, const std::string& part);

}  // namespace inbox::test
