// Plain and TLS streams of the FTP client (see FtpTransport.h).
#include "FtpTransport.h"

#include "CryptoHandles.h"
#include "Text.h"
#include "WidePath.h"

#include <wininet.h>
#include <bcrypt.h>
#include <wincrypt.h>

#include <cctype>
#include <cstdio>
#include <vector>

// Provides the sockets and the optional TLS layer the FTP client talks through, and turns system
// and certificate error codes into sentences for its messages. FtpServerAddresses and ConnectTo
// produce a connected non-blocking socket, and an FtpStream takes ownership of it. StartTls then
// runs the Schannel handshake with a shared TlsCredentials, reads the record sizes and checks the
// server's certificate. After that, Send encrypts and Receive decrypts through the same stream,
// with m_raw holding received ciphertext and m_plain holding decrypted bytes not yet read. Finish
// sends the close notification and ends sending, and Close releases the context and the socket.
const char kTlsFailureMark[] = "TLS: ";

namespace {

// The flags used both for the handshake and for the shutdown token in Finish. Manual validation
// matches SCH_CRED_MANUAL_CRED_VALIDATION in Acquire, so Schannel accepts any certificate and
// CheckServer makes the decision.
const unsigned long kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT | ISC_REQ_CONFIDENTIALITY |
                                    ISC_REQ_EXTENDED_ERROR | ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM |
                                    ISC_REQ_MANUAL_CRED_VALIDATION;
// ReceiveRaw refuses to grow m_raw once it already holds more than this many bytes (1 MiB), so a
// peer that never completes a record cannot make it grow without bound.
const size_t kRawLimit = 1 << 20;  // a TLS record is at most about 16 KiB; more is not TLS

// Eight upper-case hex digits after "0x", zero-padded; for example 255 gives "0x000000FF".
std::string Hex32(unsigned long value)
{
    char text[16];
    snprintf(text, sizeof text, "0x%08lX", value);
    return text;
}

// The system's words for an error code, else its number.
std::string SystemText(unsigned long code)
{
    // The buffer starts empty and one byte is held back, so the text stays terminated; a failed
    // FormatMessageA returns length 0 and yields an empty string.
    char buffer[512] = "";
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        buffer, sizeof buffer - 1, nullptr);
    std::string text = Trim(std::string(buffer, length));
    // System messages end in a period and usually a line break; Trim drops the break, this drops
    // the period, so the code can follow in parentheses.
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    return text.empty() ? "error " + Hex32(code) : text + " (" + Hex32(code) + ")";
}

// Why a certificate chain did not pass, in words (the platform may have none for these).
std::string ChainFailure(unsigned long code)
{
    // CERT_E_UNTRUSTEDROOT and CERT_E_CHAINING share one sentence; any code not in the table falls
    // back to SystemText.
    const struct {
        unsigned long code;
        const char* words;
    } known[] = {
        {static_cast<unsigned long>(CERT_E_UNTRUSTEDROOT), "its issuer is not a trusted authority"},
        {static_cast<unsigned long>(CERT_E_CHAINING), "its issuer is not a trusted authority"},
        {static_cast<unsigned long>(CERT_E_CN_NO_MATCH), "it is made out for another name"},
        {static_cast<unsigned long>(CERT_E_EXPIRED), "it has expired or is not yet valid"},
        {static_cast<unsigned long>(CERT_E_REVOKED), "it has been revoked"},
        {static_cast<unsigned long>(CERT_E_WRONG_USAGE), "it is not for servers"},
    };
    for (const auto& k : known)
        if (k.code == code)
            return std::string(k.words) + " (" + Hex32(code) + ")";
    return SystemText(code);
}

// Returns the 32 raw digest bytes, or an empty string if any BCrypt step fails; the handle
// wrappers release the provider and the hash on every return path.
std::string Sha256(const BYTE* data, DWORD size)
{
    unsigned char digest[32] = {};
    BCRYPT_ALG_HANDLE opened = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0)))
        return std::string();
    AlgorithmHandle algorithm(opened);
    BCRYPT_HASH_HANDLE created = nullptr;
    const bool started = BCRYPT_SUCCESS(BCryptCreateHash(algorithm.get(), &created, nullptr, 0, nullptr, 0, 0));
    HashHandle hash(created);
    const bool done = started && BCRYPT_SUCCESS(BCryptHashData(hash.get(), const_cast<BYTE*>(data), size, 0)) &&
                      BCRYPT_SUCCESS(BCryptFinishHash(hash.get(), digest, sizeof digest, 0));
    return done ? std::string(reinterpret_cast<const char*>(digest), sizeof digest) : std::string();
}

}  // namespace

SocketLibrary::SocketLibrary()
{
    WSADATA data;
    // Requests Winsock 2.2; m_ready records success so the destructor calls WSACleanup only for a
    // startup that succeeded.
    m_ready = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

SocketLibrary::~SocketLibrary()
{
    if (m_ready)
        WSACleanup();
}

AddressList FtpServerAddresses(const std::string& host)
{
    addrinfo hints = {};
    // IPv4 only, and the "21" service fills in the port, so each returned sockaddr can go straight
    // to ConnectTo. An empty host returns an empty list without calling the resolver.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), "21", &hints, &found) != 0)
        return AddressList();
    return AddressList(found);
}

bool WaitSocket(SOCKET s, bool write, unsigned ms)
{
    // A failed non-blocking connect is reported in the exception set, not the write set, so the
    // socket goes in both. A true result therefore does not mean success, and ConnectTo reads
    // SO_ERROR afterwards.
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    FD_SET(s, &failed);
    // Splits the milliseconds into seconds and microseconds; for example 2500 ms gives {2,
    // 500000}. Winsock ignores select's first argument.
    timeval limit = {static_cast<long>(ms / 1000), static_cast<long>(ms % 1000) * 1000};
    return select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &limit) > 0;
}

// A non-blocking socket connected to `address`; none with `error` set otherwise.
SocketHandle ConnectTo(const sockaddr_in& address, unsigned ms, DWORD& error)
{
    SocketHandle s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!s) {
        error = ERROR_INTERNET_CANNOT_CONNECT;
        return s;
    }
    u_long nonBlocking = 1;
    // The socket stays non-blocking after ConnectTo returns; SendAll, ReceiveRaw and Receive
    // depend on this and wait with WaitSocket whenever they get WSAEWOULDBLOCK.
    ioctlsocket(s.get(), FIONBIO, &nonBlocking);
    // A non-blocking connect normally fails at once with WSAEWOULDBLOCK while the connection is in
    // progress; only other errors are final here.
    if (connect(s.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        WSAGetLastError() != WSAEWOULDBLOCK) {
        error = ERROR_INTERNET_CANNOT_CONNECT;
        return SocketHandle();
    }
    if (!WaitSocket(s.get(), true, ms)) {
        error = ERROR_INTERNET_TIMEOUT;
        return SocketHandle();
    }
    int status = 0, size = sizeof status;
    // After the wait, SO_ERROR tells whether the connection actually succeeded or the wait ended
    // because it failed.
    if (getsockopt(s.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&status), &size) != 0 || status != 0) {
        error = ERROR_INTERNET_CANNOT_CONNECT;
        return SocketHandle();
    }
    return s;
}

SendResult SendAll(SOCKET s, const char* data, size_t size, unsigned ms)
{
    while (size != 0) {
        // send takes an int length, so each call is capped at 1 GiB; partial sends just advance
        // data and size and the loop continues.
        const int piece = size > 0x40000000 ? 0x40000000 : static_cast<int>(size);
        const int sent = send(s, data, piece, 0);
        if (sent > 0) {
            data += sent;
            size -= static_cast<size_t>(sent);
        } else if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
            if (!WaitSocket(s, true, ms))
                return SendResult::TimedOut;
        } else {
            // A zero return or any error other than WSAEWOULDBLOCK counts as a broken connection.
            return SendResult::Broken;
        }
    }
    return SendResult::Sent;
}

bool ParseFtpTlsSettings(const std::string& tls, const std::string& fingerprint, FtpTlsSettings& settings,
                         std::string& error)
{
    // Reset first, so a false return leaves the default settings (no TLS, no pin) alongside the
    // error.
    settings = FtpTlsSettings();
    // The mode is trimmed and compared case-insensitively; an empty value means the same as
    // "none".
    const std::string mode = ToLower(Trim(tls));
    if (mode == "required")
        settings.required = true;
    else if (!mode.empty() && mode != "none") {
        error = "the configured FTP TLS value '" + Trim(tls) + "' is not understood (required or none)";
        return false;
    }
    std::string hex;
    for (char c : fingerprint) {
        if (c == ':' || c == ' ' || c == '\t')
            continue;
        if (!isxdigit(static_cast<unsigned char>(c))) {
            // A single non-hex character turns the whole value into "?", which cannot have 64
            // digits, so it fails the length check below.
            hex = "?";
            break;
        }
        hex += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    // An empty fingerprint is allowed and means the trust store is used. Otherwise "AB:CD:..."
    // with 32 pairs becomes 64 lower-case digits.
    if (!hex.empty() && hex.size() != 64) {
        error = "the configured FTP TLS Fingerprint is not a SHA-256 fingerprint (64 hex digits)";
        return false;
    }
    settings.fingerprint = hex;
    if (!hex.empty())
        settings.required = true;  // a pinned certificate is only ever met over TLS
    return true;
}

std::string FingerprintText(const std::string& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Two upper-case digits per byte, separated by colons; for example bytes 0xAB 0x0C give
    // "AB:0C".
    for (unsigned char c : bytes) {
        if (!text.empty())
            text += ':';
        text += kDigits[c >> 4];
        text += kDigits[c & 15];
    }
    return text;
}

TlsCredentials::~TlsCredentials()
{
    if (m_acquired)
        FreeCredentialsHandle(&m_handle);
}

bool TlsCredentials::Acquire(std::string& error)
{
    // Acquiring more than once returns the handle already held, so the control and data
    // connections share one credential and the session it caches.
    if (m_acquired)
        return true;
    SCHANNEL_CRED settings = {};
    settings.dwVersion = SCHANNEL_CRED_VERSION;
    settings.grbitEnabledProtocols = SP_PROT_TLS1_2_CLIENT;
    // Manual validation leaves certificate checking to CheckServer; no default credentials means
    // no client certificate is offered.
    settings.dwFlags = SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS;
    TimeStamp expiry;
    const SECURITY_STATUS status =
        AcquireCredentialsHandleA(nullptr, const_cast<char*>(UNISP_NAME_A), SECPKG_CRED_OUTBOUND, nullptr, &settings,
                                  nullptr, nullptr, &m_handle, &expiry);
    m_acquired = status == SEC_E_OK;
    if (!m_acquired)
        error = "TLS is not available on this workstation: " + SystemText(static_cast<unsigned long>(status));
    return m_acquired;
}

bool FtpStream::StartTls(TlsCredentials& credentials, const std::string& serverName, const FtpTlsSettings& settings,
                         unsigned ms, std::string& error)
{
    if (!credentials.Acquire(error))
        return false;
    // The stream keeps a pointer to the credentials' handle for use by Finish, so the
    // TlsCredentials must outlive every Finish call on this stream.
    m_credentials = credentials.Handle();
    if (!Handshake(credentials, AnsiToWide(serverName), ms, error))
        return false;
    // Send needs the header, trailer and maximum message sizes to build records, so they are read
    // only after a successful handshake.
    if (QueryContextAttributesA(&m_context, SECPKG_ATTR_STREAM_SIZES, &m_sizes) != SEC_E_OK) {
        error = "the TLS connection to the FTP server gives no record sizes";
        return false;
    }
    return CheckServer(serverName, settings, error);
}

bool FtpStream::Handshake(TlsCredentials& credentials, const std::wstring& target, unsigned ms, std::string& error)
{
    SECURITY_STATUS status = SEC_I_CONTINUE_NEEDED;
    bool first = true, needMore = false;
    while (status == SEC_I_CONTINUE_NEEDED || status == SEC_E_INCOMPLETE_MESSAGE) {
        // The first pass has no input and only produces the ClientHello. Later passes read more
        // bytes when none are left over or when Schannel reported an incomplete record.
        if (!first && (m_raw.empty() || needMore)) {
            const int got = ReceiveRaw(ms);
            if (got <= 0) {
                error = got == -2 ? "the FTP server did not answer the TLS handshake in time"
                                  : "the FTP server closed the connection during the TLS handshake";
                return false;
            }
        }
        SecBuffer in[2] = {{static_cast<unsigned long>(m_raw.size()), SECBUFFER_TOKEN, &m_raw[0]},
                           {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc inDesc = {SECBUFFER_VERSION, 2, in};
        SecBuffer out[1] = {{0, SECBUFFER_TOKEN, nullptr}};
        SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, out};
        unsigned long attributes = 0;
        // The first call creates m_context; every later call continues it with the bytes received
        // so far.
        status = InitializeSecurityContextW(credentials.Handle(), first ? nullptr : &m_context,
                                            const_cast<wchar_t*>(target.c_str()), kContextFlags, 0, 0,
                                            first ? nullptr : &inDesc, 0, first ? &m_context : nullptr, &outDesc,
                                            &attributes, nullptr);
        // m_hasContext is set once a context exists, so Close deletes it even when the handshake
        // fails later. From then on Send and Receive take the TLS path.
        if (first && (status == SEC_I_CONTINUE_NEEDED || status == SEC_E_OK))
            m_hasContext = true;
        first = false;
        needMore = status == SEC_E_INCOMPLETE_MESSAGE;
        // Any token Schannel produced is sent before the next read and freed whether or not the
        // send works.
        if (out[0].pvBuffer != nullptr) {
            const char* token = static_cast<const char*>(out[0].pvBuffer);
            const SendResult sent =
                out[0].cbBuffer ? SendAll(m_socket.get(), token, out[0].cbBuffer, ms) : SendResult::Sent;
            FreeContextBuffer(out[0].pvBuffer);
            if (sent != SendResult::Sent) {
                error = "the TLS handshake with the FTP server broke off";
                return false;
            }
        }
        if (needMore)
            continue;  // the same bytes again with more behind them
        // Bytes after the consumed handshake message are kept at the front of m_raw. When the
        // handshake ends they may already be application records, and Receive decrypts them next.
        if (in[1].BufferType == SECBUFFER_EXTRA && in[1].cbBuffer > 0)
            m_raw.erase(0, m_raw.size() - in[1].cbBuffer);
        else
            m_raw.clear();
    }
    if (status != SEC_E_OK) {
        error = "the TLS handshake with the FTP server failed: " + SystemText(static_cast<unsigned long>(status));
        return false;
    }
    return true;
}

bool FtpStream::CheckServer(const std::string& serverName, const FtpTlsSettings& settings, std::string& error)
{
    PCCERT_CONTEXT received = nullptr;
    if (QueryContextAttributesA(&m_context, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &received) != SEC_E_OK ||
        received == nullptr) {
        error = "the FTP server showed no certificate";
        return false;
    }
    CertificateHandle certificate(received);
    const std::string fingerprint = Sha256(received->pbCertEncoded, received->cbCertEncoded);
    // A pin replaces the trust-store and name checks entirely. The hex pairs are turned back into
    // 32 bytes and compared with the raw digest.
    if (!settings.fingerprint.empty()) {
        std::string pinned;
        for (size_t i = 0; i + 1 < settings.fingerprint.size(); i += 2)
            pinned += static_cast<char>(std::stoi(settings.fingerprint.substr(i, 2), nullptr, 16));
        if (fingerprint == pinned)
            return true;
        error = "the FTP server's certificate is not the pinned one (its SHA-256 fingerprint is " +
                FingerprintText(fingerprint) + ")";
        return false;
    }

    // The trust store and the server's name, as for any TLS server.
    CERT_CHAIN_PARA chainPara = {};
    chainPara.cbSize = sizeof chainPara;
    PCCERT_CHAIN_CONTEXT built = nullptr;
    // The certificate's own store supplies the intermediates the server sent, used for building
    // the chain.
    if (!CertGetCertificateChain(nullptr, received, nullptr, received->hCertStore, &chainPara, 0, nullptr, &built)) {
        error = "the FTP server's certificate does not verify: " + SystemText(GetLastError());
        return false;
    }
    CertificateChainHandle chain(built);
    std::wstring name = AnsiToWide(serverName);
    // The SSL policy with AUTHTYPE_SERVER checks both the chain's trust and that the certificate
    // is issued for serverName; name must live until the policy call returns.
    HTTPSPolicyCallbackData server = {};
    server.cbStruct = sizeof server;
    server.dwAuthType = AUTHTYPE_SERVER;
    server.pwszServerName = &name[0];
    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &server;
    CERT_CHAIN_POLICY_STATUS outcome = {};
    outcome.cbSize = sizeof outcome;
    const bool checked = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.get(), &policy, &outcome);
    chain.reset();
    if (checked && outcome.dwError == 0)
        return true;
    error = "the FTP server's certificate does not verify: " +
            (checked ? ChainFailure(outcome.dwError) : SystemText(GetLastError())) + "; its SHA-256 fingerprint is " +
            FingerprintText(fingerprint);
    return false;
}

int FtpStream::ReceiveRaw(unsigned ms)
{
    // Once m_raw holds more than kRawLimit without yielding a record, the stream is treated as
    // broken rather than reading further.
    if (m_raw.size() > kRawLimit)
        return -1;
    char buffer[16 * 1024];
    for (;;) {
        // Each call appends at most one recv's worth, up to 16 KiB, and returns its count; a
        // would-block result waits and retries, so -2 comes only after ms with nothing to read.
        const int got = recv(m_socket.get(), buffer, sizeof buffer, 0);
        if (got > 0) {
            m_raw.append(buffer, static_cast<size_t>(got));
            return got;
        }
        if (got == 0)
            return 0;
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            return -1;
        if (!WaitSocket(m_socket.get(), false, ms))
            return -2;
    }
}

SendResult FtpStream::Send(const char* data, size_t size, unsigned ms)
{
    if (!m_hasContext)
        return SendAll(m_socket.get(), data, size, ms);
    // One buffer sized for a full record is reused for every piece; for example, with a 16384-byte
    // maximum message, 40000 bytes go out as 16384, 16384 and 7232.
    std::vector<char> record(m_sizes.cbHeader + m_sizes.cbMaximumMessage + m_sizes.cbTrailer);
    while (size != 0) {
        const unsigned long piece = size < m_sizes.cbMaximumMessage ? static_cast<unsigned long>(size)
                                                                    : m_sizes.cbMaximumMessage;
        std::copy(data, data + piece, record.begin() + m_sizes.cbHeader);
        SecBuffer buffers[4] = {{m_sizes.cbHeader, SECBUFFER_STREAM_HEADER, record.data()},
                                {piece, SECBUFFER_DATA, record.data() + m_sizes.cbHeader},
                                {m_sizes.cbTrailer, SECBUFFER_STREAM_TRAILER, record.data() + m_sizes.cbHeader + piece},
                                {0, SECBUFFER_EMPTY, nullptr}};
        SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
        if (EncryptMessage(&m_context, 0, &desc, 0) != SEC_E_OK)
            return SendResult::Broken;
        // The length sent is taken from the buffers after EncryptMessage, since it may set the
        // trailer to less than the size reserved for it.
        const SendResult sent =
            SendAll(m_socket.get(), record.data(), buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer, ms);
        if (sent != SendResult::Sent)
            return sent;
        data += piece;
        size -= piece;
    }
    return SendResult::Sent;
}

int FtpStream::Receive(char* buffer, int size, unsigned ms)
{
    if (!m_hasContext) {
        // Without TLS this is a plain recv; 0 means the peer closed, and would-block waits up to
        // ms before returning -2.
        for (;;) {
            const int got = recv(m_socket.get(), buffer, size, 0);
            if (got >= 0)
                return got;
            if (WSAGetLastError() != WSAEWOULDBLOCK)
                return -1;
            if (!WaitSocket(m_socket.get(), false, ms))
                return -2;
        }
    }
    while (m_plain.empty()) {
        SECURITY_STATUS status = SEC_E_INCOMPLETE_MESSAGE;
        if (!m_raw.empty()) {
            // DecryptMessage decrypts in place inside m_raw: the DATA buffer points into it and
            // EXTRA is the unconsumed tail.
            SecBuffer buffers[4] = {{static_cast<unsigned long>(m_raw.size()), SECBUFFER_DATA, &m_raw[0]},
                                    {0, SECBUFFER_EMPTY, nullptr},
                                    {0, SECBUFFER_EMPTY, nullptr},
                                    {0, SECBUFFER_EMPTY, nullptr}};
            SecBufferDesc desc = {SECBUFFER_VERSION, 4, buffers};
            status = DecryptMessage(&m_context, &desc, 0, nullptr);
            if (status == SEC_E_OK || status == SEC_I_CONTEXT_EXPIRED) {
                // The decrypted bytes and the tail are copied out before m_raw is replaced,
                // because both point into m_raw's memory.
                std::string extra;
                for (const SecBuffer& b : buffers) {
                    if (b.BufferType == SECBUFFER_DATA && b.cbBuffer > 0)
                        m_plain.append(static_cast<const char*>(b.pvBuffer), b.cbBuffer);
                    if (b.BufferType == SECBUFFER_EXTRA && b.cbBuffer > 0)
                        extra.assign(m_raw.end() - b.cbBuffer, m_raw.end());
                }
                m_raw = extra;
                if (status == SEC_I_CONTEXT_EXPIRED && m_plain.empty())
                    return 0;  // the server's close notification
                // Loops again so that records ending without any plaintext do not return 0 to the
                // caller.
                continue;
            }
            if (status != SEC_E_INCOMPLETE_MESSAGE)
                return -1;  // renegotiation is not offered (TLS 1.2 client) or a broken record
        }
        // No complete record yet, either because m_raw is empty or because it holds an incomplete
        // record, so more ciphertext is read; 0, -1 and -2 pass straight to the caller.
        const int got = ReceiveRaw(ms);
        if (got <= 0)
            return got;
    }
    // Hands out at most size bytes and keeps the rest; for example, 100 decrypted bytes with size
    // 64 return 64 and leave 36 for the next call.
    const size_t taken = m_plain.size() < static_cast<size_t>(size) ? m_plain.size() : static_cast<size_t>(size);
    std::copy(m_plain.begin(), m_plain.begin() + taken, buffer);
    m_plain.erase(0, taken);
    return static_cast<int>(taken);
}

void FtpStream::Finish(unsigned ms)
{
    if (!m_socket)
        return;
    if (m_hasContext) {
        // Applying SCHANNEL_SHUTDOWN and then calling InitializeSecurityContextW once more makes
        // Schannel produce the close_notify record, which is sent if present.
        DWORD type = SCHANNEL_SHUTDOWN;
        SecBuffer token = {sizeof type, SECBUFFER_TOKEN, &type};
        SecBufferDesc tokenDesc = {SECBUFFER_VERSION, 1, &token};
        if (ApplyControlToken(&m_context, &tokenDesc) == SEC_E_OK) {
            SecBuffer out = {0, SECBUFFER_TOKEN, nullptr};
            SecBufferDesc outDesc = {SECBUFFER_VERSION, 1, &out};
            unsigned long attributes = 0;
            InitializeSecurityContextW(m_credentials, &m_context, nullptr, kContextFlags, 0, 0, nullptr, 0, nullptr,
                                       &outDesc, &attributes, nullptr);
            if (out.pvBuffer != nullptr) {
                if (out.cbBuffer != 0)
                    SendAll(m_socket.get(), static_cast<const char*>(out.pvBuffer), out.cbBuffer, ms);
                FreeContextBuffer(out.pvBuffer);
            }
        }
    }
    // Only sending is ended, and the socket stays open; Close releases it. A failure to send the
    // notification is not reported.
    shutdown(m_socket.get(), SD_SEND);
}

void FtpStream::Close()
{
    // Deleting the context and clearing both buffers lets Attach reuse the stream for a new plain
    // connection.
    if (m_hasContext) {
        DeleteSecurityContext(&m_context);
        m_hasContext = false;
    }
    m_socket.reset();
    m_raw.clear();
    m_plain.clear();
}
