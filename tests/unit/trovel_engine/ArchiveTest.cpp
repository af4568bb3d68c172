#include "EngineTestSupport.h"
#include "FileTree.h"
#include "TestSupport.h"
#include "Text.h"
#include "WidePath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace engine_test;
using namespace testing_support;

namespace {

// The local directory holds `archives` zip files one minute apart (newest last), a stray
// text file and an old collection folder; pruning keeps the newest nine once there are
// eight or more archives, and then removes every other file.
TEST(PrepareLocalDirectory, KeepsTheNewestArchivesOnly)
{
    struct Case {
        int archives;
        int firstKept;
        bool strayKept;
    } const cases[] = {{7, 0, true}, {8, 0, false}, {12, 3, false}};
    for (const Case& c : cases) {
        ScratchDir local("prune"), configDir("prune-cfg");
        const std::string config = configDir / "Current_Trovel.ini";
        WriteIni(config, "CONFIGURATION", "Local Directory", local.Path() + "\\");
        std::set<std::string> expected = {"Old_collection\\", "Old_collection\\a.txt"};
        for (int i = 0; i < c.archives; ++i) {
            char name[40];
            snprintf(name, sizeof name, "M1_2020_06_15_12_%02d.zip", i);
            MakeFile(local / name, "zip", -60 + i);
            if (i >= c.firstKept)
                expected.insert(name);
        }
        MakeFile(local / "notes.txt", "stray", -100);
        MakeFile(local / "Old_collection\\a.txt", "left from a failed run", -100);
        if (c.strayKept)
            expected.insert("notes.txt");

        CTrovelDefinitions definitions;
        TrovelRunPlan plan;
        plan.m_strLocalDir = definitions.ResolveLocalDirectory(config);
        PrepareLocalDirectory(plan);
        EXPECT_EQ(plan.m_strLocalDir, local.Path() + "\\");
        EXPECT_EQ(ListTree(local.Path()), expected) << c.archives << " archives";
    }
}

class CreateArchiveTest : public ::testing::Test {
protected:
    CreateArchiveTest() : m_local("arch")
    {
        m_folder = m_local / "M1_2020_06_15_12_00";
        std::string log, binary;
        for (int i = 0; i < 3000; ++i)
            log += "line " + std::to_string(i) + " of the device log\r\n";
        for (int i = 0; i < 70000; ++i)
            binary += static_cast<char>((i * 7919) & 0xFF);
        MakeFile(m_folder + "\\Logs\\Drive\\a.txt", log);
        MakeFile(m_folder + "\\blob.bin", binary);
        MakeFile(m_folder + "\\M1_2020_06_15_12_00.txt", "Trovel Version 3.00.07\r\n\r\n ");
        m_config = m_local / "Current_Trovel.ini";
    }

    // Packs `folder` as a run does with the fixture's configuration; m_packed tells how.
    bool CreateArchive(const std::string& folder, std::string& error)
    {
        m_packed = PackFolder(folder, m_config);
        error = m_packed.failure;
        return m_packed.ok;
    }

    // Python's zipfile lists every entry (name, encrypted flag, deflated) and extracts the
    // archive with `password` into `into`.
    std::string ListAndExtract(const std::string& archive, const std::string& password, const std::string& into)
    {
        std::string out;
        EXPECT_EQ(ZipCheck(archive, {"--sorted", "--line", "{i.filename!r} ({i.flag_bits & 1}, {i.compress_type})",
                                     "--dir-line", "{i.filename!r} dir", "--password", password, "--extract",
                                     UnixPath(into)},
                           &out),
                  0)
            << out;
        return out;
    }

    ScratchDir m_local;
    std::string m_folder, m_config;
    ArchiveOutcome m_packed;
};

TEST_F(CreateArchiveTest, PasswordArchiveCarriesTheMarkerAndEncryptsEveryFile)
{
    WriteIni(m_config, "CONFIGURATION", "Password Enable", "1");
    WriteIni(m_config, "CONFIGURATION", "Password Value", "s3cret");
    std::string error;
    ASSERT_TRUE(CreateArchive(m_folder, error)) << error;
    EXPECT_TRUE(PathExists(m_folder + ".zip"));
    EXPECT_EQ(ReadFileBytes(m_folder + "\\ -PASSWORD=s3cret"), "");

    const std::string listing = ListAndExtract(m_folder + ".zip", "s3cret", m_local / "out");
    EXPECT_EQ(listing,
              "' -PASSWORD=s3cret' (1, 8)\n'Logs/' dir\n'Logs/Drive/' dir\n'Logs/Drive/a.txt' (1, 8)\n"
              "'M1_2020_06_15_12_00.txt' (1, 8)\n'blob.bin' (1, 8)\n");
    // Entry by entry, the extracted tree is the collection folder.
    EXPECT_EQ(ListTree(m_local / "out"), ListTree(m_folder));
    for (const std::string& path : ListTree(m_folder)) {
        if (path.back() == '\\')
            continue;
        EXPECT_EQ(ReadFileBytes(m_local / "out\\" + path), ReadFileBytes(m_folder + "\\" + path)) << path;
    }

    std::string out;
    EXPECT_NE(RunHost("/usr/bin/unzip -t -P wrong '" + UnixPath(m_folder + ".zip") + "'", &out), 0) << out;
}

TEST_F(CreateArchiveTest, NoPasswordUnlessEnabled)
{
    WriteIni(m_config, "CONFIGURATION", "Password Enable", "0");
    WriteIni(m_config, "CONFIGURATION", "Password Value", "s3cret");
    std::string error;
    ASSERT_TRUE(CreateArchive(m_folder, error)) << error;
    EXPECT_FALSE(PathExists(m_folder + "\\ -PASSWORD=s3cret"));

    const std::string listing = ListAndExtract(m_folder + ".zip", "", m_local / "out");
    EXPECT_EQ(listing,
              "'Logs/' dir\n'Logs/Drive/' dir\n'Logs/Drive/a.txt' (0, 8)\n'M1_2020_06_15_12_00.txt' (0, 8)\n"
              "'blob.bin' (0, 8)\n")
        << listing;
    EXPECT_EQ(ListTree(m_local / "out"), ListTree(m_folder));
}

std::string Bytes(size_t size, bool text, unsigned seed)
{
    std::string bytes;
    bytes.reserve(size);
    unsigned state = seed;
    while (bytes.size() < size) {
        state = state * 1103515245u + 12345u;
        if (text)
            bytes += "2020-06-15 12:00 drum " + std::to_string(state % 977) + " ok\r\n";
        else
            bytes += static_cast<char>(state >> 24);
    }
    bytes.resize(size);
    return bytes;
}

// The entry names a folder walk gives, in the walk's order (folders before their
// contents), as UTF-8: the order the archive must keep.
void Walk(const std::wstring& folder, const std::wstring& relative, std::string& out)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.cFileName[0] == L'.')
            continue;
        const std::wstring name = relative + found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out += WideToUtf8(name) + "/\n";
            Walk(folder + L"\\" + found.cFileName, name + L"/", out);
        } else {
            out += WideToUtf8(name) + "\n";
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Many entries of mixed sizes (empty, tiny, text, incompressible, one above the in-memory
// piece of the writer's workers, one named outside the code page), packed with and
// without a password: the archive holds every file and folder once, in the walk's order,
// and extracts to the same bytes (Info-ZIP unzip tests it, 7-Zip extracts it).
TEST_F(CreateArchiveTest, ManyMixedEntriesMatchTheSourceEntryByEntry)
{
    const size_t sizes[] = {0, 1, 57, 4096, 70000, 300000};
    for (int i = 0; i < 240; ++i) {
        const std::string path = m_folder + "\\Dev" + std::to_string(i % 6) + "\\Logs" + std::to_string(i % 4) +
                                 "\\f" + std::to_string(i) + (i % 3 ? ".log" : ".bin");
        MakeFile(path, Bytes(sizes[i % 6], i % 3 != 0, i));
    }
    MakeFile(m_folder + "\\Dev0\\big.log", Bytes(9u << 20, true, 99));  // streamed through zlib
    const std::wstring outside = Utf8ToWide(m_folder) + L"\\Dev1\\" + Utf8ToWide("\xe6\x97\xa5\xe5\xbf\x97 \xf0\x9f\x98\x80.log");
    HANDLE file = CreateFileW(outside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "named outside the code page", 27, &written, nullptr);
    CloseHandle(file);

    for (const char* password : {"", "s3cret"}) {
        WriteIni(m_config, "CONFIGURATION", "Password Enable", *password ? "1" : "0");
        WriteIni(m_config, "CONFIGURATION", "Password Value", password);
        std::string error;
        ASSERT_TRUE(CreateArchive(m_folder, error)) << error;
        EXPECT_EQ(m_packed.missedFiles, 0);
        const std::string archive = UnixPath(m_folder + ".zip");

        std::string expected, out;
        Walk(Utf8ToWide(m_folder), L"", expected);
        EXPECT_EQ(ZipCheck(m_folder + ".zip",
                           {"--line", "{i.filename}", "--check",
                            std::string("i.is_dir() or (i.flag_bits & 1) == ") + (*password ? "1" : "0") +
                                " and i.compress_type == 8"},
                           &out),
                  0);
        EXPECT_EQ(out, expected) << password;

        const std::string into = m_local / (*password ? "crypt" : "plain");
        // Info-ZIP tests every entry; 7-Zip extracts (it keeps names beyond the BMP, which
        // Info-ZIP 6.0 mangles), and the extracted tree is compared byte by byte.
        EXPECT_EQ(RunHost("/usr/bin/unzip -tq -P '" + std::string(password) + "' '" + archive + "'", &out, 120000), 0)
            << out;
        EXPECT_EQ(RunHost("/usr/bin/7zz x -y -p'" + std::string(password) + "' -o'" + UnixPath(into) + "' '" +
                              archive + "' >/dev/null && diff -r '" + UnixPath(m_folder) + "' '" + UnixPath(into) + "'",
                          &out, 120000),
                  0)
            << out;
        DeleteFileA((m_folder + ".zip").c_str());
        RunHost("rm -rf '" + UnixPath(into) + "'");  // names the narrow clean-up cannot reach
    }
    DeleteFileW(outside.c_str());
}

// A file held open by another program without sharing cannot be read: it is left out,
// logged as an error and counted; the files after it are packed and the archive is whole.
TEST_F(CreateArchiveTest, UnreadableFileIsLeftOutAndCounted)
{
    MakeFile(m_folder + "\\Logs\\b_locked.txt", "held by another program");
    MakeFile(m_folder + "\\Logs\\c.txt", "after the locked one");
    MakeFile(m_folder + "\\Logs\\Later\\d.txt", "in a later folder");
    HANDLE locked = CreateFileA((m_folder + "\\Logs\\b_locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    std::string error;
    const bool made = CreateArchive(m_folder, error);
    CloseHandle(locked);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(m_packed.missedFiles, 1);

    const std::string listing = ListAndExtract(m_folder + ".zip", "", m_local / "out");
    EXPECT_EQ(listing,
              "'Logs/' dir\n'Logs/Drive/' dir\n'Logs/Drive/a.txt' (0, 8)\n'Logs/Later/' dir\n'Logs/Later/d.txt' (0, 8)\n"
              "'Logs/c.txt' (0, 8)\n'M1_2020_06_15_12_00.txt' (0, 8)\n'blob.bin' (0, 8)\n");
    const std::string log = ReadFileBytes("TrovelLog.txt");
    EXPECT_NE(log.find("***  File '" + m_folder + "\\Logs\\b_locked.txt' could not be added to the archive"),
              std::string::npos)
        << log;
}

// A file above the in-memory piece is deflated in pieces on every core and, with a
// password, encrypted in one pass with a data descriptor: Info-ZIP unzip, 7-Zip and
// Python's zipfile each extract it to the same bytes (a size that is a whole number of
// pieces and one that is not; text and incompressible stretches).
TEST_F(CreateArchiveTest, LargeFilesInPiecesExtractEverywhere)
{
    std::string large;
    for (int i = 0; large.size() < (21u << 20); ++i)
        large += Bytes(i % 5 == 3 ? 700000 : 1300000, i % 5 != 3, 40 + i);
    for (const size_t size : {size_t(16u << 20), large.size() - 12345}) {
        MakeFile(m_folder + "\\big.log", large.substr(0, size));
        for (const char* password : {"", "s3cret"}) {
            SCOPED_TRACE(std::to_string(size) + " bytes, password '" + password + "'");
            WriteIni(m_config, "CONFIGURATION", "Password Enable", *password ? "1" : "0");
            WriteIni(m_config, "CONFIGURATION", "Password Value", password);
            std::string error, out;
            ASSERT_TRUE(CreateArchive(m_folder, error)) << error;
            const std::string archive = UnixPath(m_folder + ".zip"), source = UnixPath(m_folder + "\\big.log");
            const std::string into = UnixPath(m_local / "x"), pass = std::string(password);
            EXPECT_EQ(RunHost("/usr/bin/unzip -p -P '" + pass + "' '" + archive + "' big.log | cmp - '" + source + "'",
                              &out, 120000),
                      0)
                << out;
            EXPECT_EQ(RunHost("rm -rf '" + into + "' && /usr/bin/7zz x -y -p'" + pass + "' -o'" + into + "' '" +
                                  archive + "' >/dev/null && cmp '" + into + "/big.log' '" + source + "'",
                              &out, 120000),
                      0)
                << out;
            EXPECT_EQ(ZipCheck(m_folder + ".zip",
                               {"--only", "*.log", "--line", "{i.filename} {i.flag_bits & 9} {i.compress_type}",
                                "--password", pass, "--extract", into + "/py"},
                               &out, 120000),
                      0)
                << out;
            std::string compared;
            EXPECT_EQ(RunHost("cmp '" + into + "/py/big.log' '" + source + "'", &compared), 0) << compared;
            // Encrypted: bit 0 and the data descriptor's bit 3; deflated either way.
            EXPECT_EQ(out, std::string("big.log ") + (*password ? "9" : "0") + " 8\n");
            EXPECT_EQ(RunHost("/usr/bin/7zz t -p'" + pass + "' '" + archive + "' | grep -c 'Everything is Ok'", &out),
                      0)
                << out;
            DeleteFileA((m_folder + ".zip").c_str());
        }
    }
}

// Every entry of an archive as Python's zipfile sees it: name, and for a file its time,
// attributes, size, CRC, encryption and method. A folder's time and the password marker's
// are the time of packing, so two archives packed seconds apart differ only there: left out.
std::string Entries(const std::string& archive)
{
    std::string out;
    EXPECT_EQ(ZipCheck(archive, {"--line",
                                 "{i.filename!a} ({('packed' if i.filename.startswith(' -PASSWORD=') else i.date_time)!r}, "
                                 "{i.external_attr}, {i.file_size}, {i.CRC}, {i.flag_bits & 1}, {i.compress_type})",
                                 "--dir-line", "{i.filename!a} dir"},
                       &out),
              0)
        << out;
    return out;
}

// A gathered tree packed straight from its sources gives, entry by entry, the archive that
// copying the chosen files into the collection folder and packing the folder gave: newest
// files, patterns, recursion, a name outside the code page, a path beyond 300 characters,
// the run's own files beside the gathered ones. A file held without sharing is missed in
// both; a file removed between gathering and packing is missed, logged and counted; a
// named file that is not there is no miss. The collection folder never holds a copy.
TEST(PackGathered, StraightFromTheSourcesAsFromCopies)
{
    TempTree source("pack-src"), collect("pack-out"), copies("pack-ref");
    ScratchDir scratch("pack-scratch");
    const std::string logs = source / "Logs";
    for (int i = 1; i <= 6; ++i)
        MakeFile(logs + "\\app" + std::to_string(i) + ".log", Bytes(3000 * i, true, i), -60 + 5 * i);
    MakeFile(logs + "\\app7.log", "after the stamp", 5);
    MakeFile(logs + "\\dump.bin", Bytes(200000, false, 7), -50);
    MakeFile(logs + "\\sub\\app20.log", "sub", -40);
    MakeFile(logs + "\\sub\\deep\\app30.log", Bytes(9u << 20, true, 30), -30);  // above the in-memory piece
    MakeFile(logs + "\\error.log", "e", -20);
    std::wstring deep = AnsiToWide(logs) + L"\\long";
    for (int i = 0; i < 6; ++i)
        deep += L"\\" + std::wstring(50, static_cast<wchar_t>(L'a' + i));
    const std::wstring wide = AnsiToWide(logs) + L"\\\u65E5\u672C-\U0001F600.log";
    const std::string held = logs + "\\held.log", vanishing = logs + "\\vanishing.log";

    auto run = std::make_unique<Gathering>();
    run->plan.m_strCollectDir = collect.Path();
    run->gatherer.m_strPackageName = "Pkg";
    run->plan.m_strStamp = StampAt(0);
    const std::string config = scratch / "Current_Trovel.ini";
    const char* const entries[] = {"3,0,{SRC}\\Logs\\,app*.log", "1,1,{SRC}\\Logs\\,*.log", "0,1,{SRC}\\Logs\\,*.*",
                                   "0,0,{SRC}\\Logs\\,error.log", "0,0,{SRC}\\Logs\\,missing.txt"};
    for (const char* password : {"", "s3cret"}) {
        SCOPED_TRACE(password);
        WriteIni(config, "CONFIGURATION", "Password Enable", *password ? "1" : "0");
        WriteIni(config, "CONFIGURATION", "Password Value", password);
        for (const std::wstring& path : {deep + L"\\deep.log", wide}) {
            MakeDirsW(LongPath(path.substr(0, path.rfind(L'\\'))));
            HANDLE file = CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            DWORD put = 0;
            WriteFile(file, "wide", 4, &put, nullptr);
            CloseHandle(file);
        }
        MakeFile(held, "held", -10);
        MakeFile(vanishing, "gone before packing", -5);
        // The run's own files: its description and a registry export in the package folder.
        for (const TempTree* folder : {&collect, &copies}) {
            MakeFile(*folder / "M1_2020_06_15_12_00.txt", "Trovel Version 3.00.07\r\n");
            MakeFile(*folder / "Pkg\\HKCU_Software_X.reg", "REGEDIT4\r\n");
        }
        HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);

        run->gatherer.m_gathered.clear();
        for (const char* entry : entries)
            run->gatherer.GatherEntry(EntryOf(ReplaceAll(entry, "{SRC}", source.Path())));
        GatherOutcome gathered = run->gatherer.TakeOutcome();
        // The copy-then-pack way: every chosen file copied where it goes, the folder packed.
        for (const GatheredItem& item : gathered.gathered) {
            const std::wstring target = LongPath(AnsiToWide(copies.Path()) + L"\\" + item.entry);
            if (item.source.empty()) {
                MakeDirsW(target);
                continue;
            }
            MakeDirsW(target.substr(0, target.rfind(L'\\')));
            CopyOneFileW(item.source, target);
        }
        const ArchiveOutcome reference = PackFolder(copies.Path(), config);
        ASSERT_TRUE(reference.ok) << reference.failure;
        EXPECT_EQ(reference.missedFiles, 0);

        DeleteFileA(vanishing.c_str());
        DeleteFileA("TrovelLog.txt");
        const ArchiveOutcome packed = PackFolder(collect.Path(), config, std::move(gathered.gathered));
        ASSERT_TRUE(packed.ok) << packed.failure;
        CloseHandle(holder);

        const std::string rel = DriveRelative(logs);
        std::string expected = Entries(copies.Path() + ".zip");
        for (const std::string& gone : {"'Pkg/" + ReplaceAll(rel, "\\", "/") + "/vanishing.log'"}) {
            const size_t at = expected.find(gone);
            ASSERT_NE(at, std::string::npos) << expected;
            expected.erase(at, expected.find('\n', at) + 1 - at);
        }
        EXPECT_EQ(Entries(collect.Path() + ".zip"), expected);
        EXPECT_EQ(packed.missedFiles, 2);
        const std::string log = ReadFileBytes("TrovelLog.txt");
        EXPECT_NE(log.find("***  Could not collect '" + held + "': in use by another program"), std::string::npos)
            << log;
        EXPECT_NE(log.find("***  Could not collect '" + vanishing + "': not found"), std::string::npos) << log;
        EXPECT_EQ(log.find("missing.txt"), std::string::npos) << log;

        std::set<std::string> own = {"M1_2020_06_15_12_00.txt", "Pkg\\", "Pkg\\HKCU_Software_X.reg"};
        if (*password)
            own.insert(std::string(" -PASSWORD=") + password);
        EXPECT_EQ(ListTree(collect.Path()), own);

        std::string out;
        EXPECT_EQ(RunHost("/usr/bin/unzip -tq -P '" + std::string(password) + "' '" +
                              UnixPath(collect.Path() + ".zip") + "'",
                          &out, 120000),
                  0)
            << out;
        DeleteFileA((collect.Path() + ".zip").c_str());
        DeleteFileA((copies.Path() + ".zip").c_str());
        RunHost("rm -rf '" + UnixPath(copies.Path()) + "'/*");
    }
}

// A real full disk: a 2 MB file system mounted (as root) and mapped as a Wine drive holds
// the local directory. The archive cannot be finished: false, the reason names the full
// disk, and no archive file is left behind.
TEST(CreateArchiveOnFullDisk, FailsAndLeavesNoArchive)
{
    char letter = 0;
    const DWORD drives = GetLogicalDrives();
    for (char c = 'R'; c <= 'Y' && letter == 0; ++c)
        if (!(drives & (1u << (c - 'A'))))
            letter = c;
    ASSERT_NE(letter, 0);
    testing_support::SmallDisk disk(std::string("$WINEPREFIX/dosdevices/") + static_cast<char>(letter + 32) + ":",
                                    "2m");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();

    const std::string drive = std::string(1, letter) + ":";
    const std::string folder = drive + "\\M1_2020_06_15_12_00";
    MakeFile(folder + "\\M1_2020_06_15_12_00.txt", "Trovel Version 3.00.07\r\n");
    MakeFile(folder + "\\Logs\\noise.bin", Bytes(1200000, false, 5));  // fits once, not twice
    ASSERT_EQ(ReadFileBytes(folder + "\\Logs\\noise.bin").size(), 1200000u);
    ScratchDir configDir("full-cfg");
    const ArchiveOutcome packed = PackFolder(folder, configDir / "Current_Trovel.ini");
    EXPECT_FALSE(packed.ok);
    EXPECT_EQ(packed.failure, "disk full: cannot write " + folder + ".zip");
    EXPECT_FALSE(PathExists(folder + ".zip"));
}

}  // namespace
