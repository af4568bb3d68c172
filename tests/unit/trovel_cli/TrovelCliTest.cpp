// trovel.exe as a site engineer and a script meet it: one-line errors, a run refused in a
// folder without definitions, the readiness check against a loopback FTP server, and the
// progress line's reading of the run's status.
#include "Check.h"
#include "CommandLine.h"
#include "FileTree.h"
#include "FtpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// exitCode stays -1 when the pipe cannot be made or the process cannot start.
struct Outcome {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

// Starts trovel.exe in `folder` with its output on a pipe (as a script reads it) and
// waits for its end.
Outcome RunTrovel(const std::string& arguments, const std::string& folder)
{
    Outcome outcome;
    // The pipe is created inheritable so the child can receive its write end.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return outcome;
    // The read end is then made non-inheritable, so only the test holds it.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    // Standard output and standard error go to the same write end, so the output holds both in the
    // order they were written.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    std::string line = std::string("\"") + TROVEL_EXE + "\" " + arguments;
    // Handles are inherited (TRUE), no console window is created, and the tool runs in the given
    // folder.
    const BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                       folder.c_str(), &startup, &process);
    // The parent's copy of the write end must be closed. Otherwise ReadFile would never see the
    // pipe end after the child exits, and the loop would block.
    CloseHandle(writeEnd);
    if (started) {
        char buffer[4096];
        DWORD got = 0;
        // The output is read until ReadFile fails at the pipe's end or returns no bytes. Reading
        // before waiting keeps the child from blocking on a full pipe.
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
            outcome.output.append(buffer, got);
        DWORD code = static_cast<DWORD>(-1);
        // If the tool has not ended within 60 s, code keeps its all-ones value, which becomes -1
        // as an int.
        if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
            GetExitCodeProcess(process.hProcess, &code);
        outcome.exitCode = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    return outcome;
}

TEST(TrovelCli, ErrorsAreOneLineAndPointToTheHelp)
{
    ScratchDir empty("cli errors");
    // Each case must print exactly two lines: an error line that starts with firstLine, then the
    // pointer to the help.
    const struct {
        const char* arguments;
        int exitCode;
        const char* firstLine;
    } cases[] = {
        {"upload", 2, "trovel: unknown command: upload\r\n"},
        {"run -x 1", 2, "trovel: unknown option: -x\r\n"},
        {"status", 2, "trovel: status needs one run id\r\n"},
        {"check now", 2, "trovel: check takes no arguments: now\r\n"},
        {"--version 2", 2, "trovel: --version takes no arguments\r\n"},
        {"send", 2, "trovel: send needs one archive\r\n"},
        {"send a.zip b.zip", 2, "trovel: send needs one archive\r\n"},
        // Without definitions the library would create its default files here and fail.
        {"run -c Shop", 2, "trovel: no collector definitions in "},
    };
    for (const auto& c : cases) {
        const Outcome outcome = RunTrovel(c.arguments, empty.Path());
        EXPECT_EQ(c.exitCode, outcome.exitCode) << c.arguments;
        // rfind with position 0 returns 0 only when the output begins with firstLine.
        EXPECT_EQ(0u, outcome.output.rfind(c.firstLine, 0)) << c.arguments << "\n" << outcome.output;
        // If there is no CRLF, npos + 2 wraps around to 1, and the comparison below fails.
        const size_t lineEnd = outcome.output.find("\r\n");
        EXPECT_EQ("see trovel --help\r\n", outcome.output.substr(lineEnd + 2)) << c.arguments << "\n" << outcome.output;
    }
    // None of the rejected commands may create any file in the empty folder.
    EXPECT_TRUE(ListNames(empty.Path()).empty()) << "nothing may be written where nothing was started";

    const Outcome version = RunTrovel("--version", empty.Path());
    EXPECT_EQ(0, version.exitCode);
    EXPECT_EQ(std::string("trovel ") + PROJECT_VERSION_TEXT + "\r\n", version.output);

    // A run id without an entry, with and without a status file: the same line.
    const Outcome noEntry = RunTrovel("status 93015", empty.Path());
    EXPECT_EQ(3, noEntry.exitCode);
    EXPECT_EQ("[NO ENTRY] run 093015 has no entry in the status file\r\n", noEntry.output);
    CreateDirectoryA((empty / "Current").c_str(), nullptr);
    // A status file that holds only another id must give the same line as no status file at all.
    WriteFileBytes(empty / "Current\\TrovelStatus.ini", "[StatusTrovel]\r\n0)ID=101010\r\n0)STATUS=COMPLETE\r\n");
    EXPECT_EQ("[NO ENTRY] run 093015 has no entry in the status file\r\n", RunTrovel("status 93015", empty.Path()).output);

    const Outcome help = RunTrovel("--help", empty.Path());
    EXPECT_EQ(0, help.exitCode);
    // These parts of the help output must each appear somewhere in the text.
    for (const char* part : {"exit codes:", "check:  0 every check passed", "TrovelLog.txt", "trovel check",
                             "trovel send ARCHIVE", "send:   0 sent"})
        EXPECT_NE(std::string::npos, help.output.find(part)) << part;
}

// A collector workstation of its own: Directory.ini, the definitions folder "Current"
// with its configuration and the packages it selects.
class CheckTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void Fresh()
    {
        // The old folder is released before the new one is made. Both use the same name, so each
        // case starts with a new, empty station.
        m_dir.reset();
        m_dir = std::make_unique<ScratchDir>("check station");
    }

    void WriteDefinitions(const std::string& ftpPath, bool withPackage)
    {
        // Directory.ini points at the station folder itself (".\\"), so "Current" is looked up
        // right beside it.
        WriteFileBytes(*m_dir / "Directory.ini", "[Directory]\r\nPath Directory=.\\\r\n");
        CreateDirectoryA((*m_dir / "Current").c_str(), nullptr);
        WriteFileBytes(*m_dir / "Current\\Current_Trovel.ini",
                       "[CONFIGURATION]\r\nFTP Path=" + ftpPath +
                           "\r\nLocal Directory=C:\\Collect\\\r\nComputer Name=1\r\n\r\n"
                           "[SELECT PACKAGE]\r\n0)Name=Logs\r\n");
        // Without the package file, the selected package "Logs" refers to a file that does not
        // exist.
        if (withPackage)
            WriteFileBytes(*m_dir / "Current\\Current_Package_Logs.ini",
                           "[FILES]\r\n0)Filenum=2\r\n0)Recursive=0\r\n0)Directory=%TEMP%\r\n0)FileFormat=*.log\r\n");
    }

    std::unique_ptr<ScratchDir> m_dir;
};

TEST_F(CheckTest, OneLinePerCheckAndExitZeroOnlyWhenAllPass)
{
    const struct {
        const char* why;
        const char* address;
        FtpServer::Mode mode;
        bool withPackage;
        int exitCode;
        std::vector<std::string> lines;
    } cases[] = {
        {"good station", "127.0.0.90", FtpServer::Mode::Normal, true, 0,
         {"ok    definitions: ", "ok    configuration: FTP 127.0.0.90\\incoming\\plates", "ok    package Logs: ",
          "ok    FTP server: 127.0.0.90 answers: 220", "ok    FTP login: ", "ok    FTP folder: /incoming/plates exists",
          "ready: every check passed"}},
        {"missing package", "127.0.0.91", FtpServer::Mode::Normal, false, 1,
         {"FAIL  package Logs: ", "does not exist", "ok    FTP folder: "}},
        {"server down", "127.0.0.92", FtpServer::Mode::ServerDown, true, 1,
         {"FAIL  FTP server: 127.0.0.92 does not answer", "--    FTP login: not checked", "not ready: 3 of 6"}},
        {"login refused", "127.0.0.93", FtpServer::Mode::LoginRefused, true, 1,
         {"ok    FTP server: ", "FAIL  FTP login: anonymous login refused", "--    FTP folder: not checked"}},
        {"folder missing", "127.0.0.94", FtpServer::Mode::FolderMissing, true, 1,
         {"ok    FTP login: ", "FAIL  FTP folder: /incoming/plates cannot be opened"}},
    };
    for (const auto& c : cases) {
        Fresh();
        // Each case gets a new station and a server on its own address. The server serves the
        // folder incoming/plates.
        FtpServer server(c.address, c.mode, {"incoming/plates"});
        ASSERT_TRUE(server.Start()) << c.why;
        WriteDefinitions(std::string(c.address) + "\\incoming\\plates", c.withPackage);
        // The listing is taken before the check so it can be compared with the folder afterwards.
        const std::vector<std::string> before = ListNames(m_dir->Path());

        const Outcome outcome = RunTrovel("check", m_dir->Path());
        EXPECT_EQ(c.exitCode, outcome.exitCode) << c.why << "\n" << outcome.output;
        for (const std::string& line : c.lines)
            EXPECT_NE(std::string::npos, outcome.output.find(line)) << c.why << ": " << line << "\n" << outcome.output;
        // Nothing written beside the definitions (no log, no status, no collection) and
        // nothing uploaded.
        EXPECT_EQ(before, ListNames(m_dir->Path())) << c.why;
        // "Current" holds two files with the package and one without. Adding one in the second
        // case makes the expected count 2 both times.
        EXPECT_EQ(2u, ListNames(m_dir->Path() + "\\Current").size() + (c.withPackage ? 0 : 1)) << c.why;
        // Only a Normal server would accept an upload, so only then is the empty upload folder
        // checked.
        if (c.mode == FtpServer::Mode::Normal) {
            EXPECT_TRUE(ListNames(server.Root() + "\\incoming\\plates").empty()) << c.why;
        }
    }
}

// The definitions are found and read as a run finds them: the folder "Trovel Package" in
// any case before "Current", the main configuration when there is no current one, the
// installed package when there is no current copy; a directory file a run would refuse
// fails the check.
TEST_F(CheckTest, DefinitionsAreFoundAsARunFindsThem)
{
    // This configuration names its server under "FTP Server" rather than "FTP Path". The first
    // case expects that value to be reported as the FTP target.
    const std::string config = "[CONFIGURATION]\r\nFTP Server=127.0.0.89\\in\r\nLocal Directory=C:\\Collect\\\r\n"
                               "Computer Name=1\r\n\r\n[SELECT PACKAGE]\r\n0)Name=Packages\\Logs\r\n";
    const std::string package = "[FILES]\r\n0)Filenum=2\r\n0)Recursive=0\r\n0)Directory=%TEMP%\r\n0)FileFormat=*.log\r\n";
    const struct {
        const char* why;
        std::string pathDirectory;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> lines;
    } cases[] = {
        {"installed definitions",
         ".\\",
         {{"trovel package\\Trovel.ini", config}, {"trovel package\\package_Logs.ini", package}, {"Current\\x", ""}},
         {"ok    definitions: ", "trovel package\\Trovel.ini", "ok    configuration: FTP 127.0.0.89\\in",
          "ok    package Logs: ", "trovel package\\package_Logs.ini: 1 file entries"}},
        {"empty base", "", {}, {"FAIL  definitions: ", "Directory.ini has no \"Path Directory\""}},
        {"base too long", "C:\\" + std::string(250, 'b') + "\\", {},
         {"FAIL  definitions: ", "Directory.ini names a base folder too long for the definitions below it"}},
        {"no definitions folder", ".\\Base\\", {{"Base\\Other\\x", ""}},
         {"FAIL  definitions: no definitions folder (Current, Trovel Package) in "}},
    };
    for (const auto& c : cases) {
        Fresh();
        WriteFileBytes(*m_dir / "Directory.ini", "[Directory]\r\nPath Directory=" + c.pathDirectory + "\r\n");
        for (const auto& file : c.files) {
            const std::string path = *m_dir / file.first;
            MakeDirs(path.substr(0, path.rfind('\\')));
            WriteFileBytes(path, file.second);
        }
        const Outcome outcome = RunTrovel("check", m_dir->Path());
        EXPECT_EQ(1, outcome.exitCode) << c.why << "\n" << outcome.output;  // no FTP server answers
        for (const std::string& line : c.lines)
            EXPECT_NE(std::string::npos, outcome.output.find(line)) << c.why << ": " << line << "\n" << outcome.output;
    }
}

// The site's protection: the support centre's certificate (subject, key size, expiry;
// FAIL when it may not be used) and FTP over TLS (offered, certificate verified, login
// and folder inside TLS; FAIL where the server has no TLS or its certificate does not
// verify).
TEST_F(CheckTest, ReportsTheSupportCertificateAndFtpOverTls)
{
    // MakeSupportKeys writes the certificates the cases use into their own scratch folder. On
    // failure, its output is shown.
    ScratchDir keys("check keys");
    std::string made;
    ASSERT_TRUE(MakeSupportKeys(keys.Path(), &made)) << made;
    const struct {
        const char* why;
        const char* address;
        bool serverTls;
        const char* certificate;
        bool pin;
        int exitCode;
        std::vector<std::string> lines;
    } cases[] = {
        {"sealing and pinned TLS", "127.0.0.96", true, "cert.pem", true, 0,
         {"ok    support certificate: " + keys / "cert.pem" + ": ", "CN=Support Centre, RSA 2048 bits, valid until 20",
          "ok    FTP TLS: 127.0.0.96 offers TLS; its certificate is the pinned one",
          "ok    FTP login: anonymous login over TLS accepted by 127.0.0.96, data connections protected",
          "ok    FTP folder: /incoming/plates exists on 127.0.0.96", "ready: every check passed"}},
        {"expired certificate, server certificate not trusted", "127.0.0.97", true, "expired.pem", false, 1,
         {"FAIL  support certificate: Support certificate '" + keys / "expired.pem" +
              "' expired on 2020-02-01 00:00:00 UTC. (CN=Old Centre, RSA 2048 bits, valid until 2020-02-01 00:00:00 "
              "UTC)",
          "FAIL  FTP TLS: the FTP server's certificate does not verify: its issuer is not a trusted authority",
          "--    FTP login: not checked: TLS is required and not available"}},
        {"EC certificate, plain server", "127.0.0.98", false, "ec.pem", false, 1,
         {"FAIL  support certificate: Support certificate '" + keys / "ec.pem" + "' holds no RSA key",
          "FAIL  FTP TLS: 127.0.0.98 does not offer TLS (AUTH TLS answered \"530 ",
          "--    FTP folder: not checked: TLS is required and not available"}},
    };
    for (const auto& c : cases) {
        Fresh();
        VsftpdServer server(c.address, VsftpdServer::Setup::OpenUpload, {"incoming/plates"});
        // TLS is enabled before Start, so the server offers AUTH TLS from its first answer.
        if (c.serverTls)
            server.EnableTls();
        ASSERT_TRUE(server.Start()) << c.why << server.StartOutput();
        WriteDefinitions(std::string(c.address) + "\\incoming\\plates", true);
        const std::string config = *m_dir / "Current\\Current_Trovel.ini";
        // Each case sets the support certificate and requires FTP over TLS. The server's
        // fingerprint is pinned only when the case asks for it.
        WritePrivateProfileStringA("CONFIGURATION", "Support Certificate", (keys / c.certificate).c_str(),
                                   config.c_str());
        WritePrivateProfileStringA("CONFIGURATION", "FTP TLS", "required", config.c_str());
        if (c.pin)
            WritePrivateProfileStringA("CONFIGURATION", "FTP TLS Fingerprint", server.CertificateFingerprint().c_str(),
                                       config.c_str());
        const Outcome outcome = RunTrovel("check", m_dir->Path());
        // The server is stopped before its log is read below.
        server.Stop();
        EXPECT_EQ(c.exitCode, outcome.exitCode) << c.why << "\n" << outcome.output;
        for (const std::string& line : c.lines)
            EXPECT_NE(std::string::npos, outcome.output.find(line)) << c.why << ": " << line << "\n" << outcome.output;
        if (!c.serverTls) {
            // Without TLS on offer, not even the anonymous login went out.
            EXPECT_EQ(std::string::npos, server.Log().find("\"USER anonymous\"")) << c.why;
        }
    }
}

// An archive that a run left in the local directory after a failed upload, sent again
// with the configured server through the library's upload.
TEST_F(CheckTest, SendUploadsALeftArchiveUnderItsOwnName)
{
    const std::string archiveName = "Printshop_2026_12_10_17_23.zip";
    // Fixed bytes that are compared byte for byte, both on the server after an upload and in the
    // local copy afterwards.
    const std::string bytes = std::string("PK\x05\x06", 4) + std::string(18, '\0') + "left by a run";
    const struct {
        const char* why;
        const char* address;
        FtpServer::Mode mode;
        const char* argument;  // "@" stands for the archive's full path
        int exitCode;
        const char* output;
    } cases[] = {
        {"bare name, found in the local directory", "127.0.0.112", FtpServer::Mode::Normal, archiveName.c_str(), 0,
         "sent: "},
        {"full path", "127.0.0.112", FtpServer::Mode::Normal, "@", 0, "sent: "},
        {"server down", "127.0.0.113", FtpServer::Mode::ServerDown, "@", 1, "failed: FTP ERROR"},
        {"folder missing", "127.0.0.113", FtpServer::Mode::FolderMissing, "@", 1, "failed: "},
        {"no such archive", "127.0.0.112", FtpServer::Mode::Normal, "Other_2026_01_01_00_00.zip", 2,
         "trovel: no such archive"},
        {"not a run's archive", "127.0.0.112", FtpServer::Mode::Normal, "notes.txt", 2, "trovel: "},
    };
    for (const auto& c : cases) {
        Fresh();
        FtpServer server(c.address, c.mode, {"incoming/plates"});
        ASSERT_TRUE(server.Start()) << c.why;
        WriteDefinitions(std::string(c.address) + "\\incoming\\plates", true);
        // The local directory is moved into the station, so a bare archive name is looked up in
        // its Collection folder.
        WritePrivateProfileStringA("CONFIGURATION", "Local Directory", (*m_dir / "Collection\\").c_str(),
                                   (*m_dir / "Current\\Current_Trovel.ini").c_str());
        CreateDirectoryA((*m_dir / "Collection").c_str(), nullptr);
        const std::string archive = *m_dir / ("Collection\\" + archiveName);
        WriteFileBytes(archive, bytes);
        // The text file exists, so the last case fails because the file is not a run's archive,
        // not because it is missing.
        WriteFileBytes(*m_dir / "notes.txt", "not an archive");

        // "@" becomes the archive's full path in quotes, because the station folder's name
        // contains a space.
        const std::string argument = std::string(c.argument) == "@" ? "\"" + archive + "\"" : c.argument;
        const Outcome outcome = RunTrovel("send " + argument, m_dir->Path());
        EXPECT_EQ(c.exitCode, outcome.exitCode) << c.why << "\n" << outcome.output;
        // find returning 0 means the output must begin with the expected text.
        EXPECT_EQ(0u, outcome.output.find(c.output)) << c.why << "\n" << outcome.output;
        const std::string uploaded = server.Root() + "\\incoming\\plates\\" + archiveName;
        // A success must deliver the exact bytes. A refusal with a working server must upload
        // nothing.
        if (c.exitCode == 0) {
            EXPECT_EQ(bytes, ReadFileBytes(uploaded)) << c.why;
        } else if (c.mode == FtpServer::Mode::Normal) {
            EXPECT_TRUE(ListNames(server.Root() + "\\incoming\\plates").empty()) << c.why;
        }
        // Sending never changes or removes the local archive, whatever the outcome.
        EXPECT_EQ(bytes, ReadFileBytes(archive)) << c.why << ": the archive stays as it was";
    }

    // Without definitions nothing is tried.
    ScratchDir empty("send without definitions");
    const Outcome outcome = RunTrovel("send " + archiveName, empty.Path());
    EXPECT_EQ(2, outcome.exitCode) << outcome.output;
    EXPECT_TRUE(ListNames(empty.Path()).empty());
}

// On a report workstation the check follows what a submission writes from Corvida.ini and
// the device model, and insists on the report among what is collected.
TEST_F(CheckTest, ReportWorkstationNeedsThePackageToCollectTheReport)
{
    // The test refuses to run where this key already exists, so the clean-up at the end cannot
    // delete a real installation's state.
    const char* const stateKey = "SOFTWARE\\Velmora\\Corvida";
    HKEY probe;
    const bool keyExisted = RegOpenKeyExA(HKEY_LOCAL_MACHINE, stateKey, 0, KEY_READ, &probe) == ERROR_SUCCESS;
    if (keyExisted)
        RegCloseKey(probe);
    ASSERT_FALSE(keyExisted) << "a workstation set-up is installed in this prefix";
    // The length 11 covers the ten characters of the model name and the terminating zero.
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueA(HKEY_LOCAL_MACHINE, stateKey, "Product", REG_SZ, "Aldera 800", 11));

    FtpServer server("127.0.0.95", FtpServer::Mode::Normal, {"incoming"});
    ASSERT_TRUE(server.Start());
    // The model's section names the package "Station", which the check then reads from
    // Current\Package_Station.ini.
    WriteFileBytes(*m_dir / "Corvida.ini", "[Aldera 800]\r\nFTP Path=127.0.0.95\\incoming\r\nPackageName=Station\r\n");
    CreateDirectoryA((*m_dir / "Current").c_str(), nullptr);
    const struct {
        const char* directory;
        const char* format;
        int exitCode;
        const char* line;
    } cases[] = {
        {"%CURRENTDIR%\\Data", "Corvidadata.ini", 0, "ok    report file: Data\\Corvidadata.ini is collected"},
        {"%CURRENTDIR%", "*.ini", 1, "FAIL  report file: the package does not collect Data\\Corvidadata.ini"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the package file. The first collects the report from Data, the
        // second only *.ini files non-recursively from the program folder.
        WriteFileBytes(*m_dir / "Current\\Package_Station.ini", std::string("[FILES]\r\n0)Filenum=1\r\n0)Recursive=0\r\n") +
                                                                  "0)Directory=" + c.directory + "\r\n0)FileFormat=" +
                                                                  c.format + "\r\n");
        const Outcome outcome = RunTrovel("check", m_dir->Path());
        EXPECT_EQ(c.exitCode, outcome.exitCode) << outcome.output;
        EXPECT_NE(std::string::npos, outcome.output.find("ok    device model: Aldera 800")) << outcome.output;
        EXPECT_NE(std::string::npos, outcome.output.find(c.line)) << outcome.output;
    }
    // The clean-up runs after EXPECT-only checks, so a failing case still removes the key tree and
    // its parent.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, stateKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmora");
}

TEST(TrovelCheckRules, WhichFilesEntriesCollectTheReport)
{
    const std::string program = "C:\\Velmora\\Corvida";
    const struct {
        PackageFileEntry entry;
        bool collects;
    } cases[] = {
        {{"1", "0", "%CURRENTDIR%\\Data", "Corvidadata.ini"}, true},
        {{"1", "0", ".\\Data\\", "*.ini"}, true},
        {{"0", "0", "C:\\velmora\\corvida\\DATA", "*.*"}, true},  // "*.*" takes all, whatever the count
        {{"1", "1", "%CURRENTDIR%", "corvida*.ini"}, true},       // recursive from the program folder
        {{"1", "0", "%CURRENTDIR%", "*.ini"}, false},             // not recursive: Data is not searched
        {{"0", "0", "%CURRENTDIR%\\Data", "Corvidadata.ini"}, false},
        {{"1", "0", "%CURRENTDIR%\\Data", "*.log"}, false},
        {{"1", "0", "%TEMP%\\Data", "*.ini"}, false},
    };
    // The program folder is passed so that absolute directories can be compared with it.
    for (const auto& c : cases)
        EXPECT_EQ(c.collects, CollectsReportFile(c.entry, program)) << c.entry.directory << " " << c.entry.fileFormat;
}

TEST(TrovelCheckRules, FtpPathIntoServerAndFolder)
{
    const struct {
        const char* path;
        const char* host;
        const char* folder;
    } cases[] = {
        {"127.0.0.2\\incoming\\Aldera800", "127.0.0.2", "/incoming/Aldera800"},
        {"support.example\\incoming\\", "support.example", "/incoming"},
        {"support.example", "support.example", "/"},
    };
    for (const auto& c : cases) {
        std::string host, folder;
        // host and folder are output parameters filled in by the call.
        SplitFtpPath(c.path, host, folder);
        EXPECT_EQ(c.host, host) << c.path;
        EXPECT_EQ(c.folder, folder) << c.path;
    }
}

TEST(TrovelProgressLine, StageAndPercentFromTheStatusOfTheRun)
{
    // Read in order, as the polls of one run see them.
    const struct {
        int status;
        const char* text;
        const char* stage;
        int percent;
    } polls[] = {
        {3, "", "starting", 0},
        {0, "", "starting", 0},
        {0, "Running...", "gathering", 20},
        {0, "Some step the library adds later", "gathering", 20},
        {0, "Zip Files", "packing", 80},
        {0, "Send files to FTP server.", "sending", 90},
        {1, "File Collection completed successfully:  ...", "done", 100},
    };
    // Each poll passes the previous result in. A text the function does not recognise keeps the
    // last stage, as the fourth poll shows staying at gathering and 20.
    RunProgress progress;
    for (const auto& poll : polls) {
        progress = ProgressOf(poll.status, poll.text, progress);
        EXPECT_EQ(poll.stage, progress.stage) << poll.text;
        EXPECT_EQ(poll.percent, progress.percent) << poll.text;
    }
    // Status 2 reports "failed" whatever the text says.
    EXPECT_EQ("failed", ProgressOf(2, "No packages are available.", RunProgress{"starting", 0}).stage);

    // The line is padded to the given width: the stage and a space fill 11 characters, "80%" and
    // two spaces bring it to 16, and the padded text fills the rest up to 30.
    const std::string line = ProgressLine({"packing", 80}, "Zip Files", 30);
    EXPECT_EQ("packing    80%  Zip Files     ", line);
    // A text longer than the width is cut, so the line is exactly 20 characters long.
    EXPECT_EQ(20u, ProgressLine({"gathering", 20}, std::string(100, 'x'), 20).size());
}

}  // namespace
