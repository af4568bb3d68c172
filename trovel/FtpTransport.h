#pragma once
// The byte streams under the FTP client: a connected, non-blocking socket, plain or with
// TLS (Schannel, the platform's TLS) once the client has started it. The FTP code reads
// and writes through `FtpStream` and does not care which; every wait is bounded.
//
// TLS is TLS 1.2, client side, with the server's certificate checked here (against the
// workstation's trust store and the server's name, or against a pinned SHA-256
// fingerprint): the platform's own check is switched off so that both ways are ours. The
// control and the data connection share one set of credentials and the server's name, which
// is what lets the platform resume the control connection's session on the data connection
// (servers demand that the data connection comes from the same client).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>

#include "Handles.h"

#include <memory>
#include <string>

// Begins the description of a TLS failure in the upload's error text ("FTP ERROR !!!  TLS: ...").
extern const char kTlsFailureMark[];  // "TLS: "

enum class SendResult { Sent, Broken, TimedOut };

// Winsock for as long as the object lives (every use of sockets holds one).
class SocketLibrary {
public:
    SocketLibrary();
    ~SocketLibrary();
    SocketLibrary(const SocketLibrary&) = delete;
    SocketLibrary& operator=(const SocketLibrary&) = delete;
    bool Ready() const { return m_ready; }

private:
    bool m_ready = false;
};

// The IPv4 addresses of an FTP server's port 21, freed with the list.
struct AddressListFree {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListFree>;
// None when the name is empty or not known.
AddressList FtpServerAddresses(const std::string& host);

// Waits until the socket can be written (or connected) or read; false after `ms` without.
bool WaitSocket(SOCKET s, bool write, unsigned ms);
// A non-blocking socket connected to `address` within `ms`; none with `error` (a WinINet
// code) set otherwise.
SocketHandle ConnectTo(const sockaddr_in& address, unsigned ms, DWORD& error);
// Sends all of `data` on the plain socket, waiting at most `ms` for each bit of progress.
SendResult SendAll(SOCKET s, const char* data, size_t size, unsigned ms);

// The configured protection of the FTP connection ("FTP TLS", "FTP TLS Fingerprint").
struct FtpTlsSettings {
    bool required = false;
    std::string fingerprint;  // 64 lower-case hex digits, or "" to use the trust store
};
// Reads the two configuration values. False, with `error` saying why, for a value that is
// not understood: an unknown "FTP TLS" value or a fingerprint that is not 32 bytes in hex
// (with or without ":" or blanks). A fingerprint alone also requires TLS.
bool ParseFtpTlsSettings(const std::string& tls, const std::string& fingerprint, FtpTlsSettings& settings,
                         std::string& error);
// "AB:CD:..." of the bytes, as certificate viewers show a fingerprint.
std::string FingerprintText(const std::string& bytes);

// Credentials shared by the connections of one FTP session.
class TlsCredentials {
public:
    TlsCredentials() = default;
    ~TlsCredentials();
    TlsCredentials(const TlsCredentials&) = delete;
    TlsCredentials& operator=(const TlsCredentials&) = delete;
    // False, with `error`, when the platform gives no TLS client credentials.
    bool Acquire(std::string& error);
    CredHandle* Handle() { return m_acquired ? &m_handle : nullptr; }

private:
    CredHandle m_handle = {};
    bool m_acquired = false;
};

// One connection's stream. It owns the socket.
class FtpStream {
public:
    explicit FtpStream(SocketHandle s = SocketHandle()) : m_socket(std::move(s)) {}
    ~FtpStream() { Close(); }
    FtpStream(const FtpStream&) = delete;
    FtpStream& operator=(const FtpStream&) = delete;

    // Takes over `s` (closing any socket held before).
    void Attach(SocketHandle s)
    {
        Close();
        m_socket = std::move(s);
    }
    bool IsOpen() const { return static_cast<bool>(m_socket); }
    SOCKET Socket() const { return m_socket.get(); }
    bool IsTls() const { return m_hasContext; }

    // Client handshake over the open socket, then the server's certificate is checked
    // (`settings`). False with `error` a sentence for the status and the log.
    bool StartTls(TlsCredentials& credentials, const std::string& serverName, const FtpTlsSettings& settings,
                  unsigned ms, std::string& error);
    SendResult Send(const char* data, size_t size, unsigned ms);
    // >0: bytes read into `buffer`; 0: the peer closed; -1: broken; -2: nothing for `ms`.
    int Receive(char* buffer, int size, unsigned ms);
    // Ends the stream politely: TLS close notification, then no more sending.
    void Finish(unsigned ms);
    void Close();

private:
    bool Handshake(TlsCredentials& credentials, const std::wstring& target, unsigned ms, std::string& error);
    bool CheckServer(const std::string& serverName, const FtpTlsSettings& settings, std::string& error);
    int ReceiveRaw(unsigned ms);  // appends to m_raw; as Receive

    SocketHandle m_socket;
    CredHandle* m_credentials = nullptr;
    CtxtHandle m_context = {};
    bool m_hasContext = false;
    SecPkgContext_StreamSizes m_sizes = {};
    std::string m_raw;    // received, not yet decrypted
    std::string m_plain;  // decrypted, not yet read
};
