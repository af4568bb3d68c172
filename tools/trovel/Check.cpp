/*
 * Checks a workstation from the folder it is started in and returns a list of passed, failed and
 * skipped results. CheckStation picks the kind of station. One with Corvida.ini is a report
 * station: the model from the registry, then its section, package, certificate and FTP server are
 * checked. One with Directory.ini is a definitions folder, read the way a run reads it. Each check
 * appends to a Checks collector in report order. A failed step often adds Skip entries for the
 * checks that depend on it, so those names still appear. FTP is probed by a raw greeting on port
 * 21, then by a hand-driven TLS exchange or WinINet's passive anonymous login; folders are only
 * entered. CheckExitCode turns the list into 0 only when everything passed.
 */
#include "Check.h"

#include "CollectorSettings.h"
#include "Definitions.h"
#include "FileTree.h"
#include "FtpTransport.h"
#include "Handles.h"
#include "Profile.h"
#include "Seal.h"
#include "Text.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <shlwapi.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>

namespace {

using Outcome = CheckResult::Outcome;

const char* const kStateKey = "SOFTWARE\\Velmora\\Corvida";
const char* const kReportFile = "Corvidadata.ini";
const DWORD kAnswerTimeoutMs = 5000;  // a server that takes longer will not take an upload either

std::string Profile(const std::string& file, const std::string& section, const std::string& key)
{
    return Trim(ReadProfileValue(file, section, key));
}

// Collects the results in the order they are added, which is the order they are reported in.
class Checks {
public:
    void Pass(const std::string& name, const std::string& detail) { Add(Outcome::Passed, name, detail); }
    void Fail(const std::string& name, const std::string& detail) { Add(Outcome::Failed, name, detail); }
    void Skip(const std::string& name, const std::string& detail) { Add(Outcome::Skipped, name, detail); }
    std::vector<CheckResult> results;

private:
    void Add(Outcome outcome, const std::string& name, const std::string& detail)
    {
        results.push_back({outcome, name, detail});
    }
};

// Counts the numbered HKEY keys of [REGISTRY] from 0 upward and stops at the first empty one, so
// keys 0, 1 and 3 count as 2.
int RegistryEntryCount(const std::string& package)
{
    int n = 0;
    while (!Profile(package, "REGISTRY", NumberedKey(n, "HKEY")).empty())
        ++n;
    return n;
}

// One package: it exists and names something to collect. `reportFolder` non-empty: the
// report file of that program folder must be among what it collects.
void CheckPackage(Checks& checks, const std::string& label, const std::string& file, const std::string& reportFolder)
{
    // The report-file check is skipped only when one was asked for, so the result names stay the
    // same.
    if (!FileExists(file)) {
        checks.Fail(label, file + " does not exist");
        if (!reportFolder.empty())
            checks.Skip("report file", "not checked: no package");
        return;
    }
    const std::vector<PackageFileEntry> entries = ReadPackageFileEntries(file);
    const int keys = RegistryEntryCount(file);
    // The report file is checked next whatever this step gave; a package with no entries then also
    // fails that check.
    if (entries.empty() && keys == 0)
        checks.Fail(label, file + " names no files ([FILES]) and no registry keys");
    else
        checks.Pass(label, file + ": " + std::to_string(entries.size()) + " file entries, " + std::to_string(keys) +
                               " registry keys");
    if (reportFolder.empty())
        return;
    // The first entry that collects the report passes the check and ends it.
    for (const PackageFileEntry& entry : entries) {
        if (CollectsReportFile(entry, reportFolder)) {
            checks.Pass("report file", std::string("Data\\") + kReportFile + " is collected (" + entry.directory + ", " +
                                           entry.fileFormat + ")");
            return;
        }
    }
    checks.Fail("report file", std::string("the package does not collect Data\\") + kReportFile +
                                   ": a submission would send no report");
}

// Waits for the server's greeting on port 21: tells a server that is down or not an FTP
// server from one that refuses the login, and never waits longer than kAnswerTimeoutMs.
bool ServerAnswers(const std::string& host, std::string& detail)
{
    // Declared first, so the socket below closes before the library is released.
    const SocketLibrary sockets;
    if (!sockets.Ready()) {
        detail = "no network stack";
        return false;
    }
    bool answered = false;
    const AddressList found = FtpServerAddresses(host);
    if (!found) {
        detail = host + " is not a known address";
    } else {
        // Only the first address found is tried.
        SocketHandle s(socket(found->ai_family, found->ai_socktype, found->ai_protocol));
        const DWORD timeout = kAnswerTimeoutMs;
        if (s)
            setsockopt(s.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
        if (!s || connect(s.get(), found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0) {
            detail = host + " does not answer on port 21 (error " + std::to_string(WSAGetLastError()) + ")";
        } else {
            char greeting[256] = "";
            // One receive only: the greeting is judged by its first line, and an FTP server that
            // is ready opens it with 220.
            const int got = recv(s.get(), greeting, sizeof greeting - 1, 0);
            std::string text = got > 0 ? Trim(std::string(greeting, static_cast<size_t>(got))) : "";
            // With no line break, find_first_of gives npos and the whole text is kept.
            text = text.substr(0, text.find_first_of("\r\n"));
            answered = StartsWith(text, "220");
            detail = answered ? host + " answers: " + text
                              : host + " accepts connections but gives no FTP greeting" +
                                    (text.empty() ? "" : ": " + text);
        }
    }
    return answered;
}

std::string LastServerAnswer()
{
    // WinINet keeps the server's text of the last FTP exchange; only its first line is shown.
    char answer[512] = "";
    DWORD code = 0, length = sizeof answer - 1;
    if (!InternetGetLastResponseInfoA(&code, answer, &length))
        return "";
    std::string text = Trim(answer);
    return text.substr(0, text.find_first_of("\r\n"));
}

// The support centre's certificate for sealed archives, when one is named.
void CheckCertificate(Checks& checks, const std::string& path)
{
    // A certificate that is not named gives no result at all, not a skipped one.
    if (path.empty())
        return;
    SupportCertificate info;
    std::string error;
    const bool usable = LoadSupportCertificate(path, info, error);
    std::string facts;
    // The facts are shown even for an unusable certificate, after the error. A key size of 0 shows
    // the algorithm instead.
    if (!info.subject.empty())
        facts = info.subject + ", " +
                (info.keyBits ? "RSA " + std::to_string(info.keyBits) + " bits" : "key " + info.keyAlgorithm) +
                ", valid until " + info.notAfter + " UTC";
    if (usable)
        checks.Pass("support certificate", path + ": " + facts);
    else
        checks.Fail("support certificate", error + (facts.empty() ? "" : " (" + facts + ")"));
}

// Reads one whole FTP reply from `stream`; its code, 0 when none came.
int ReadReply(FtpStream& stream, std::string& pending, std::string& last)
{
    // A reply can span lines: "230-Welcome", "more", "230 OK" ends at the line that repeats the
    // first line's code followed by a space or nothing, and gives 230. Bytes after that line stay
    // in `pending` for the next call. Returns 0 on a receive that fails or times out, or once more
    // than 16384 bytes wait without a line break.
    for (std::string code;;) {
        size_t end;
        while ((end = pending.find('\n')) == std::string::npos) {
            char buffer[1024];
            const int got = stream.Receive(buffer, sizeof buffer, kAnswerTimeoutMs);
            if (got <= 0 || pending.size() > 16384)
                return 0;
            pending.append(buffer, static_cast<size_t>(got));
        }
        std::string line = Trim(pending.substr(0, end));
        pending.erase(0, end + 1);
        if (code.empty() && line.size() >= 3)
            code = line.substr(0, 3);
        if (!code.empty() && line.compare(0, 3, code) == 0 && (line.size() == 3 || line[3] == ' ')) {
            last = line;
            return std::atoi(code.c_str());
        }
    }
}

// A send that fails returns 0, the same as no reply, so callers test only the code.
int Ask(FtpStream& stream, std::string& pending, std::string& last, const std::string& command)
{
    const std::string line = command + "\r\n";
    if (stream.Send(line.data(), line.size(), kAnswerTimeoutMs) != SendResult::Sent)
        return 0;
    return ReadReply(stream, pending, last);
}

// FTP over TLS as the upload speaks it: AUTH TLS, the certificate, then the anonymous
// login, PBSZ 0 and PROT P, and the folder, all inside TLS.
void CheckFtpOverTls(Checks& checks, const std::string& host, const std::string& folder, const FtpTlsSettings& tls)
{
    // Declared first: the sockets close before the socket library goes.
    const SocketLibrary sockets;
    DWORD error = 0;
    SocketHandle s;
    // The address is read as an IPv4 one. When none is found, `s` stays as declared, and the
    // greeting read below decides the outcome.
    if (const AddressList found = FtpServerAddresses(host))
        s = ConnectTo(*reinterpret_cast<const sockaddr_in*>(found->ai_addr), kAnswerTimeoutMs, error);
    {
        FtpStream control(std::move(s));
        TlsCredentials credentials;
        std::string pending, last, why;
        const int greeting = ReadReply(control, pending, last);
        // AUTH TLS is sent only after a 220 greeting. 234 means the server is ready for the TLS
        // handshake.
        const int auth = greeting == 220 ? Ask(control, pending, last, "AUTH TLS") : 0;
        // `auth` is 0 when no greeting or no reply came; the message then carries no answer.
        if (auth != 234) {
            checks.Fail("FTP TLS", host + " does not offer TLS" +
                                       (auth ? " (AUTH TLS answered \"" + last + "\")" : std::string()));
        } else if (!control.StartTls(credentials, host, tls, kAnswerTimeoutMs, why)) {
            checks.Fail("FTP TLS", why);
        } else {
            checks.Pass("FTP TLS", host + " offers TLS; its certificate " +
                                       (tls.fingerprint.empty() ? "verifies against this workstation's trust store"
                                                                : "is the pinned one"));
            // 331 asks for the password; 230 is logged in, and 202 means no password was needed.
            int code = Ask(control, pending, last, "USER anonymous");
            if (code == 331)
                code = Ask(control, pending, last, "PASS anonymous");
            if (code == 230 || code == 202) {
                // PROT P follows only when PBSZ 0 was accepted. Otherwise `code` becomes 0, so a
                // 2xx here means logged in with protected data.
                code = Ask(control, pending, last, "PBSZ 0") / 100 == 2 ? Ask(control, pending, last, "PROT P") : 0;
                if (code / 100 == 2)
                    checks.Pass("FTP login", "anonymous login over TLS accepted by " + host +
                                                 ", data connections protected");
                else
                    checks.Fail("FTP login", "protected data connections refused by " + host + ": " + last);
            } else {
                checks.Fail("FTP login", "anonymous login over TLS refused: " + last);
            }
            // After a refused login or protection, `code` is not 2xx, so the folder check is
            // skipped.
            bool there = code / 100 == 2;
            if (there) {
                // The folder is entered part by part from the root: "/in/site" sends CWD /, then
                // CWD in, then CWD site. Starting at 1 skips the leading slash, and "/" alone
                // sends only CWD /.
                there = Ask(control, pending, last, "CWD /") / 100 == 2;
                for (size_t at = 1; there && at < folder.size();) {
                    const size_t next = folder.find('/', at);
                    const size_t length = next == std::string::npos ? std::string::npos : next - at;
                    const std::string part = folder.substr(at, length);
                    there = Ask(control, pending, last, "CWD " + part) / 100 == 2;
                    at = next == std::string::npos ? folder.size() : next + 1;
                }
                if (there)
                    checks.Pass("FTP folder", folder + " exists on " + host);
                else
                    checks.Fail("FTP folder", folder + " cannot be opened on " + host + ": " + last);
                // The reply to QUIT is read but not judged.
                Ask(control, pending, last, "QUIT");
            } else {
                checks.Skip("FTP folder", "not checked: no login");
            }
            // Once TLS was set up, every result has been given. Only the two failures above fall
            // through to the skips.
            return;
        }
    }
    checks.Skip("FTP login", "not checked: TLS is required and not available");
    checks.Skip("FTP folder", "not checked: TLS is required and not available");
}

// Order: the server's greeting, the TLS settings, then either the TLS exchange or WinINet's plain
// login. A bad TLS setting ends the check with no login or folder result.
void CheckFtp(Checks& checks, const std::string& ftpPath, const std::string& tlsMode, const std::string& pin)
{
    std::string host, folder;
    SplitFtpPath(ftpPath, host, folder);
    if (host.empty()) {
        checks.Fail("FTP server", "no server configured");
        checks.Skip("FTP login", "not checked: no server");
        checks.Skip("FTP folder", "not checked: no server");
        return;
    }
    std::string detail;
    if (!ServerAnswers(host, detail)) {
        checks.Fail("FTP server", detail);
        checks.Skip("FTP login", "not checked: the server does not answer");
        checks.Skip("FTP folder", "not checked: the server does not answer");
        return;
    }
    checks.Pass("FTP server", detail);

    FtpTlsSettings tls;
    std::string tlsError;
    if (!ParseFtpTlsSettings(tlsMode, pin, tls, tlsError)) {
        checks.Fail("FTP TLS", tlsError);
        return;
    }
    if (tls.required) {
        CheckFtpOverTls(checks, host, folder, tls);
        return;
    }

    // The same login and mode as the collector's upload.
    InternetHandle internet(InternetOpenA("trovel check", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0),
                            InternetCloseHandle);
    // The connection is tried only when WinINet opened; a null handle falls into the refusal
    // below.
    InternetHandle connection(internet.get() ? InternetConnectA(internet.get(), host.c_str(), INTERNET_DEFAULT_FTP_PORT,
                                                                "anonymous", "anonymous", INTERNET_SERVICE_FTP,
                                                                INTERNET_FLAG_PASSIVE, 1)
                                             : nullptr,
                              InternetCloseHandle);
    if (!connection.get()) {
        // Read before LastServerAnswer, which makes another call that could change the last error.
        const DWORD error = GetLastError();
        const std::string answer = LastServerAnswer();
        checks.Fail("FTP login", "anonymous login refused (error " + std::to_string(error) + ")" +
                                     (answer.empty() ? "" : ": " + answer));
        checks.Skip("FTP folder", "not checked: no login");
        return;
    }
    checks.Pass("FTP login", "anonymous login accepted by " + host);
    // Nothing is uploaded: the folder is entered, which needs only the right to list it.
    if (FtpSetCurrentDirectoryA(connection.get(), folder.c_str())) {
        checks.Pass("FTP folder", folder + " exists on " + host);
        return;
    }
    const std::string answer = LastServerAnswer();
    checks.Fail("FTP folder", folder + " cannot be opened on " + host + (answer.empty() ? "" : ": " + answer));
}

// A report workstation: what a submission writes from .\Corvida.ini and the model.
void CheckReportStation(Checks& checks, const std::string& folder)
{
    // The size is in bytes and includes the terminator; an empty model after trimming fails just
    // like a missing value.
    char model[256] = "";
    DWORD size = sizeof model;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, kStateKey, "Product", RRF_RT_REG_SZ, nullptr, model, &size) != ERROR_SUCCESS ||
        Trim(model).empty()) {
        checks.Fail("device model", std::string("no \"Product\" under HKLM\\") + kStateKey + ": run the set-up again");
        checks.Skip("configuration", "not checked: no device model");
        return;
    }
    checks.Pass("device model", model);

    const std::string config = folder + "\\Corvida.ini";
    const std::string ftpPath = Profile(config, model, "FTP Path");
    const std::string package = Profile(config, model, "PackageName");
    std::string missing;
    // The missing names are listed together: lacking both gives "lacks FTP Path, PackageName".
    if (ftpPath.empty())
        missing += " FTP Path";
    if (package.empty())
        missing += missing.empty() ? " PackageName" : ", PackageName";
    if (!missing.empty()) {
        checks.Fail("configuration", config + " [" + model + "] lacks" + missing);
        // Without PackageName the package file cannot be named, so checking stops. Without FTP
        // Path the package and certificate are still checked and FTP gives no result.
        if (package.empty())
            return;
    } else {
        checks.Pass("configuration", config + " [" + model + "]: package " + package + ", FTP " + ftpPath);
    }
    // The same file the set-up writes. Passing the folder makes the check require the report file.
    CheckPackage(checks, "package " + package, folder + "\\Current\\Package_" + package + ".ini", folder);
    CheckCertificate(checks, Profile(config, model, kSupportCertificateKey));
    if (!ftpPath.empty())
        CheckFtp(checks, ftpPath, Profile(config, model, "FTP TLS"), Profile(config, model, "FTP TLS Fingerprint"));
}

// A folder with collector definitions of its own, named by .\Directory.ini: found and
// read as a run finds and reads them (the definitions reader), without writing anything.
void CheckDefinitions(Checks& checks, const std::string& folder)
{
    const std::string directoryFile = folder + "\\Directory.ini";
    // Empty both when the key is missing and when the base folder is too long; reading the key
    // again tells the two apart.
    std::string base = ReadBaseFolder(directoryFile);
    if (base.empty()) {
        checks.Fail("definitions", Profile(directoryFile, "Directory", "Path Directory").empty()
                                       ? directoryFile + " has no \"Path Directory\""
                                       : directoryFile + " names a base folder too long for the definitions below it");
        return;
    }
    base = FullPath(base);
    // The trailing backslash lets paths such as "Packages\\..." be appended directly below.
    AddTrailingBackslash(base);
    CTrovelDefinitionsReader definitions;
    definitions.SetDefinitionsDir(FindDefinitionsFolder(base));
    // Empty when FindDefinitionsFolder found none of the folders the message names.
    const std::string& defDir = definitions.m_strDefDir;
    if (defDir.empty()) {
        checks.Fail("definitions", "no definitions folder (Current, Trovel Package) in " + base);
        return;
    }
    // The current configuration is preferred; the main one is used only when there is no current
    // one.
    std::string config = definitions.CurrentConfigFile();
    if (config.empty())
        config = definitions.MainConfigFile();
    if (config.empty()) {
        checks.Fail("definitions", "no configuration (Trovel.ini, Current_Trovel.ini) in " + defDir);
        return;
    }
    checks.Pass("definitions", config);

    const std::string ftpPath = Trim(ReadFtpTarget(config).text);
    std::string missing;
    if (ftpPath.empty())
        missing += ", FTP Path";
    if (Profile(config, "CONFIGURATION", "Local Directory").empty())
        missing += ", Local Directory";
    if (Profile(config, "CONFIGURATION", "Computer Name").empty())
        missing += ", Computer Name";
    std::string name;
    // Index 0 failing means no package is selected at all.
    if (!definitions.SelectedPackage(0, config, name))
        missing += ", a selected package";
    if (missing.empty())
        checks.Pass("configuration", "FTP " + ftpPath + ", local directory " +
                                         Profile(config, "CONFIGURATION", "Local Directory"));
    else
        checks.Fail("configuration", config + " lacks " + missing.substr(2));

    // Runs until SelectedPackage reports no entry at `n`.
    for (int n = 0; definitions.SelectedPackage(n, config, name); ++n) {
        // Keeps only what follows the last backslash: "Pkg\\Alpha " gives "Alpha". With no
        // backslash, npos + 1 is 0 and the whole name stays.
        name = Trim(name.substr(name.find_last_of('\\') + 1));
        // Where a run takes it from: the current copy, the installed one, else the shipped one.
        std::string file = definitions.CurrentPackageFile(name);
        // When none of the three files exists, the installed path is the one reported as missing.
        if (!FileExists(file))
            file = definitions.InstalledPackageFile(name);
        const std::string shipped = base + "Packages\\package_" + name + ".ini";
        if (!FileExists(file) && FileExists(shipped))
            file = shipped;
        // An empty report folder: a definitions folder does not need to collect the report.
        CheckPackage(checks, "package " + name, file, "");
    }
    CheckCertificate(checks, Profile(config, "CONFIGURATION", kSupportCertificateKey));
    if (!ftpPath.empty())
        CheckFtp(checks, ftpPath, Profile(config, "CONFIGURATION", "FTP TLS"),
                 Profile(config, "CONFIGURATION", "FTP TLS Fingerprint"));
}

}  // namespace

// The host is what comes before the first backslash. The rest becomes a slash path without
// trailing slashes, but the root is kept: "srv\\in\\site\\" gives "srv" and "/in/site", and "srv"
// alone gives "/".
void SplitFtpPath(const std::string& ftpPath, std::string& host, std::string& folder)
{
    const std::string path = Trim(ftpPath);
    const size_t cut = path.find('\\');
    host = Trim(path.substr(0, cut));
    folder = cut == std::string::npos ? "" : ReplaceAll(path.substr(cut), "\\", "/");
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        folder = "/";
}

// True when any of the four folders or either of the two files exists.
bool HasDefinitions(const std::string& folder)
{
    for (const char* name : {"Trovels Package", "Trovel Package", "Current", "Devices"}) {
        if (FolderExists(folder + "\\" + name))
            return true;
    }
    return FileExists(folder + "\\Directory.ini") || FileExists(folder + "\\Devices.ini");
}

std::vector<CheckResult> CheckStation()
{
    Checks checks;
    const std::string folder = CurrentFolder();
    // A folder that holds both files is checked as a report station.
    if (FileExists(folder + "\\Corvida.ini"))
        CheckReportStation(checks, folder);
    else if (FileExists(folder + "\\Directory.ini"))
        CheckDefinitions(checks, folder);
    else
        checks.Fail("definitions", "neither Corvida.ini nor Directory.ini in " + folder +
                                       ": start trovel in the program folder");
    return checks.results;
}

std::string CheckLine(const CheckResult& result)
{
    // Each mark is padded to six characters, so the names line up.
    const char* mark = result.outcome == Outcome::Passed ? "ok    " : result.outcome == Outcome::Failed ? "FAIL  " : "--    ";
    return mark + result.name + ": " + result.detail;
}

int CheckExitCode(const std::vector<CheckResult>& results)
{
    // An empty list is a failure, and so is any skipped check: 0 only when everything passed.
    if (results.empty())
        return 1;
    for (const CheckResult& result : results) {
        if (result.outcome != Outcome::Passed)
            return 1;
    }
    return 0;
}
