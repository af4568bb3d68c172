/*
 * Test helpers for the inbox tests: throw-away folders, a shared set of generated archives, shell
 * commands with captured output, and a recursive name search. Archives() builds its folder once
 * per process with a Python script run through RunCommand, so every test after the first reuses
 * the same files.
 */
#include "TestHelpers.h"

#include "Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

namespace inbox::test {

TempDir::TempDir()
{
    // The folder goes under TMPDIR when that is set, otherwise under /tmp. mkdtemp replaces the
    // trailing XXXXXX in place, which is why the string's own buffer is passed.
    std::string pattern = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) +
                          "/inbox-test-XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr)
        std::abort();
    m_path = pattern;
}

TempDir::~TempDir()
{
    RemoveTree(m_path);
}

const std::string& Archives()
{
    // Both statics live for the whole process, so the archives are built on the first call only
    // and removed when the process exits.
    static TempDir folder;
    static bool made = false;
    if (!made) {
        RunResult r = RunCommand("/usr/bin/python3 " + Quote(MAKE_ARCHIVES) + " " + Quote(folder.Path()));
        if (r.exitCode != 0) {
            std::fprintf(stderr, "make_archives.py failed: %s\n", r.output.c_str());
            std::abort();
        }
        made = true;
    }
    return folder.Path();
}

void CopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    ASSERT_TRUE(in.good() || in.eof()) << from;
    ASSERT_TRUE(out.good()) << to;
}

RunResult RunCommand(const std::string& commandLine)
{
    RunResult result;
    // Appending 2>&1 makes the shell send stderr into the same pipe, so output holds both streams
    // in the order they were written.
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.output.append(buffer, n);
    int status = ::pclose(pipe);
    // A process ended by a signal, and a failed popen, both give an exitCode of -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Quote(const std::string& text)
{
    std::string out = "'";
    // Each quote closes the single-quoted string, adds an escaped quote and reopens it, so it's
    // becomes 'it'\''s' and the shell sees one argument.
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool TreeHasFileNamed(const std::string& root, const std::string& part)
{
    for (const std::string& name : ListFolder(root)) {
        std::string path = root + "/" + name;
        // The name is tested before the folder check, so a folder whose own name contains part
        // also counts as a match.
        if (name.find(part) != std::string::npos)
            return true;
        if (IsFolder(path) && TreeHasFileNamed(path, part))
            return true;
    }
    return false;
}

}  // namespace inbox::test
