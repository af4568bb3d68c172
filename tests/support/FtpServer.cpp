/*
 * Runs two kinds of loopback FTP server as Linux processes started through RunHost. FtpServer
 * passes a Python script its address, mode word, folder list, pid-file path and lifetime.
 * VsftpdServer writes a vsftpd configuration and a bash start script, then waits until port 21
 * accepts a connection. Each keeps its files under a folder named after the address in the working
 * folder, and deletes that folder in Start and in the destructor. m_running tells Stop whether
 * there is a process id to kill; Start first stops any earlier run, so a second Start restarts
 * with fresh folders.
 */
#include "FtpServer.h"

#include "FileTree.h"
#include "TestSupport.h"

#include <windows.h>

namespace testing_support {

namespace {

// The word passed as --mode; Normal, and any value outside the enum, gives "normal".
const char* ModeName(FtpServer::Mode mode)
{
    switch (mode) {
    case FtpServer::Mode::FolderMissing: return "missing";
    case FtpServer::Mode::LoginRefused: return "refuse";
    case FtpServer::Mode::ServerDown: return "down";
    case FtpServer::Mode::DropMidTransfer: return "drop";
    case FtpServer::Mode::StallMidTransfer: return "stall";
    case FtpServer::Mode::SlowLink: return "slow";
    case FtpServer::Mode::TruncateStored: return "truncate";
    case FtpServer::Mode::QuotaExceeded: return "quota";
    case FtpServer::Mode::Normal: break;
    }
    return "normal";
}

}  // namespace

FtpServer::FtpServer(std::string address, Mode mode, std::vector<std::string> folders, unsigned lifetimeSeconds)
    : m_address(std::move(address)), m_mode(mode), m_folders(std::move(folders)), m_lifetime(lifetimeSeconds)
{
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    m_root = std::string(cwd) + "\\ftp-" + m_address;
    m_pidFile = m_root + ".pid";
}

FtpServer::~FtpServer()
{
    Stop();
    DeleteFolder(m_root, false);
}

bool FtpServer::Start()
{
    Stop();
    DeleteFolder(m_root, false);
    std::string folders;
    // Folders are joined with commas for the script, e.g. {"a", "b/c"} gives "a,b/c".
    for (const std::string& folder : m_folders)
        folders += (folders.empty() ? "" : ",") + folder;
    // Paths and the folder list are single-quoted in the command line; the address and mode word
    // are not.
    const std::string command = "/usr/bin/python3 '" + UnixPath(SourcePath("tests\\support\\ftp_server.py")) +
                                "' --address " + m_address + " --root '" + UnixPath(m_root) + "' --mode " +
                                ModeName(m_mode) + " --folders '" + folders + "' --pid-file '" +
                                UnixPath(m_pidFile) + "' --lifetime " + std::to_string(m_lifetime);
    // A nonzero exit or a start command still running after 30 s counts as failure and leaves
    // m_running false.
    if (RunHost(command, nullptr, 30000) != 0)
        return false;
    // In ServerDown mode no process is left running, so Stop has nothing to kill and Start
    // succeeds without a pid file.
    m_running = m_mode != Mode::ServerDown;
    // In every other mode success also needs the pid file, which Stop later reads the process id
    // from.
    return !m_running || PathExists(m_pidFile);
}

// The kill command polls the State letter of /proc/<pid>/status up to 500 times, 20 ms apart
// (about 10 s), and stops once the status is gone or shows Z.
void FtpServer::Stop()
{
    if (!m_running)
        return;
    // Cleared before the kill, so a second Stop does nothing even when the kill command fails.
    m_running = false;
    // Kill, then wait (bounded) until the process has ended and so freed its address; an
    // ended process may stay a zombie for a while until the system reaps it.
    RunHost("pid=$(cat '" + UnixPath(m_pidFile) +
                "') && kill $pid; for i in $(seq 500); do "
                "s=$(sed -n 's/^State:[[:space:]]*\\([A-Z]\\).*/\\1/p' /proc/$pid/status 2>/dev/null); "
                "[ -z \"$s\" ] || [ \"$s\" = Z ] && break; sleep 0.02; done",
            nullptr, 15000);
    // Removing the pid file means the next Start's check can only pass on a file written by the
    // new server.
    DeleteFileA(m_pidFile.c_str());
}

VsftpdServer::VsftpdServer(std::string address, Setup setup, std::vector<std::string> folders,
                           unsigned lifetimeSeconds)
    : m_address(std::move(address)), m_setup(setup), m_folders(std::move(folders)), m_lifetime(lifetimeSeconds)
{
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    m_base = std::string(cwd) + "\\vsftpd-" + m_address;
    // Base "<cwd>\vsftpd-<address>" holds configuration, log, pid, certificate and the "ftp"
    // anonymous root.
    m_root = m_base + "\\ftp";
}

VsftpdServer::~VsftpdServer()
{
    Stop();
    DeleteFolder(m_base, false);
}

bool VsftpdServer::Start()
{
    Stop();
    DeleteFolder(m_base, false);
    // All paths inside the configuration and the script use this Unix form of the base.
    const std::string base = UnixPath(m_base);
    std::string config =
        "listen=YES\nlisten_address=" + m_address + "\nlisten_port=21\nbackground=NO\n"
        "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\nftp_username=ftp\n"
        "write_enable=YES\nanon_upload_enable=YES\nanon_umask=022\n"
        "anon_root=" + base + "/ftp\nsecure_chroot_dir=" + base + "/empty\n"
        "pasv_enable=YES\npasv_address=" + m_address + "\nconnect_from_port_20=NO\n"
        "seccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n"
        "xferlog_enable=YES\nlog_ftp_protocol=YES\nvsftpd_log_file=" + base + "/vsftpd.log\n";
    // DropBox refuses the listed commands and also turns off directory listing and downloads in
    // the configuration.
    if (m_setup == Setup::DropBox)
        config += "cmds_denied=SIZE,LIST,NLST,MLSD,MLST,STAT,RETR,DELE,RNFR,RNTO\n"
                  "dirlist_enable=NO\ndownload_enable=NO\n";
    // Certificate and key are the files the script's openssl step writes under base;
    // require_ssl_reuse=NO is added only after EnableTls(false).
    if (m_tls)
        config += "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_data_ssl=YES\n"
                  "rsa_cert_file=" + base + "/server.pem\nrsa_private_key_file=" + base + "/server.key\n" +
                  (m_tlsReuse ? "" : "require_ssl_reuse=NO\n");
    // The anonymous root stays root's and read-only (vsftpd insists); the upload folders
    // below it belong to the anonymous user.
    std::string script = "set -e\nbase='" + base + "'\nmkdir -p \"$base/ftp\" \"$base/empty\"\n"
                         "chmod 755 \"$base\" \"$base/ftp\" \"$base/empty\"\n";
    // Each folder is made with mkdir -p, but chown -R targets its first level: "incoming/reports"
    // gives ftp ownership of ".../ftp/incoming" and everything below it, while ".../ftp" itself
    // stays root's.
    for (const std::string& folder : m_folders) {
        script += "mkdir -p \"$base/ftp/" + folder + "\"\n";
        script += "chown -R ftp \"$base/ftp/" + folder.substr(0, folder.find('/')) + "\"\n";
    }
    // The certificate's CN is the address; the fingerprint file keeps only the text after "=" of
    // openssl's output.
    if (m_tls)
        script += "openssl req -x509 -newkey rsa:2048 -nodes -keyout \"$base/server.key\" -out \"$base/server.pem\" "
                  "-days 2 -subj '/CN=" + m_address + "' 2>/dev/null\n"
                  "openssl x509 -in \"$base/server.pem\" -noout -fingerprint -sha256 | sed 's/^.*=//' > "
                  "\"$base/fingerprint\"\n";
    // The quoted heredoc marker keeps the shell from expanding anything inside the configuration
    // text.
    script += "cat > \"$base/vsftpd.conf\" <<'END'\n" + config + "END\n";
    // A lifetime, so that nothing outlives a crashed test; the process id is that of timeout,
    // which passes a kill on to the server.
    script += "setsid timeout " + std::to_string(m_lifetime) + " /usr/sbin/vsftpd \"$base/vsftpd.conf\" "
              ">\"$base/vsftpd.out\" 2>&1 </dev/null &\necho $! > \"$base/pid\"\n"
              "for i in $(seq 250); do\n"
              "  (exec 3<>/dev/tcp/" + m_address + "/21) 2>/dev/null && exit 0\n"
              "  kill -0 $(cat \"$base/pid\") 2>/dev/null || break\n"
              "  sleep 0.02\n"
              "done\ncat \"$base/vsftpd.out\"\nexit 1\n";
    // The script sits beside the base folder, not inside it, and is deleted once RunHost returns.
    const std::string scriptPath = m_base + "-start.sh";
    WriteFileBytes(scriptPath, script);
    m_running = true;  // from here on, Stop() has a process id to look for
    // The script's last loop tries a TCP connection to address:21 up to 250 times, 20 ms apart
    // (about 5 s). It exits 0 on connect, gives up early when the pid no longer runs, and
    // otherwise prints vsftpd.out and exits 1, so the reason lands in m_startOutput.
    const int code = RunHost("/bin/bash '" + UnixPath(scriptPath) + "'", &m_startOutput, 30000);
    DeleteFileA(scriptPath.c_str());
    // On failure the started process, if any, is killed and waited for; m_startOutput keeps the
    // script's output.
    if (code != 0)
        Stop();
    return code == 0;
}

void VsftpdServer::Stop()
{
    if (!m_running)
        return;
    m_running = false;
    // As for FtpServer: kill, then wait (bounded) until the listener is gone.
    RunHost("pid=$(cat '" + UnixPath(m_base) + "/pid') && kill $pid; for i in $(seq 500); do "
            "s=$(sed -n 's/^State:[[:space:]]*\\([A-Z]\\).*/\\1/p' /proc/$pid/status 2>/dev/null); "
            "[ -z \"$s\" ] || [ \"$s\" = Z ] && break; sleep 0.02; done",
            nullptr, 15000);
}

std::string VsftpdServer::CertificateFingerprint() const
{
    std::string text = ReadFileBytes(m_base + "\\fingerprint");
    // Trailing newlines are stripped, leaving only the colon-separated hex; a missing file gives
    // an empty string.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string VsftpdServer::CertificatePem() const
{
    return ReadFileBytes(m_base + "\\server.pem");
}

std::string VsftpdServer::Log() const
{
    return ReadFileBytes(m_base + "\\vsftpd.log");
}

}  // namespace testing_support
