// FTP over TLS against vsftpd with explicit TLS (AUTH TLS, PBSZ 0, PROT P): the archive
// arrives whole over protected connections, and every way the protection can fail ends
// the upload with its reason and without anything sent in plain text.
#include "EngineTestSupport.h"
#include "FtpServer.h"
#include "FtpTransport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wincrypt.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace engine_test;
using namespace testing_support;

namespace {

const char kRemoteName[] = "M3_2022_01_02_03_04.zip";
const char kProgressText[] = "Send files to FTP server.";

enum class Pin { None, Server, Other };

struct TlsCase {
    const char* what;
    const char* address;
    bool serverTls;      // vsftpd with TLS (else a plain server)
    bool requireReuse;   // vsftpd's require_ssl_reuse
    std::string tlsMode; // "FTP TLS"
    Pin pin;             // "FTP TLS Fingerprint"
    int expected;
    std::string result;  // the whole text, or with a trailing "*" its beginning
};

void PrintTo(const TlsCase& c, std::ostream* out)
{
    *out << c.what;
}

// UploadArchive of `zipPath` as run M3 of 2022-01-02 03:04 with `config`; `result` gets
// the driver's text or the error.
int Upload(const std::string& config, const std::string& zipPath, std::string& result)
{
    SetQuestionHandler([](const std::string&, UINT, int) { return IDOK; });
    const UploadOutcome sent = UploadZip(config, zipPath, "M3", "2022_01_02_03_04", 5000);
    result = sent.ok ? kProgressText : sent.error;
    SetQuestionHandler(nullptr);
    return sent.ok ? 1 : 0;
}

class UploadTlsTest : public ::testing::TestWithParam<TlsCase> {};

TEST_P(UploadTlsTest, ProtectedOrRefused)
{
    const TlsCase& c = GetParam();
    ScratchDir local(std::string("tls-upload-") + c.address);
    std::string archive;
    for (int i = 0; i < 2 * 1024 * 1024 + 5; ++i)
        archive += static_cast<char>((i * 2654435761u) >> 9);
    const std::string zipPath = local / kRemoteName;
    WriteFileBytes(zipPath, archive);

    VsftpdServer server(c.address, VsftpdServer::Setup::OpenUpload, {"incoming"});
    if (c.serverTls)
        server.EnableTls(c.requireReuse);
    ASSERT_TRUE(server.Start()) << server.StartOutput();
    const std::string config = local / "Current_Trovel.ini";
    WriteIni(config, "CONFIGURATION", "FTP Path", std::string(c.address) + "\\incoming");
    WriteIni(config, "CONFIGURATION", "FTP TLS", c.tlsMode);
    if (c.pin != Pin::None)
        WriteIni(config, "CONFIGURATION", "FTP TLS Fingerprint",
                 c.pin == Pin::Server ? server.CertificateFingerprint() : std::string(64, 'a'));

    std::string result;
    EXPECT_EQ(Upload(config, zipPath, result), c.expected);
    server.Stop();

    if (c.result.back() == '*')
        EXPECT_EQ(result.substr(0, c.result.size() - 1), c.result.substr(0, c.result.size() - 1)) << result;
    else
        EXPECT_EQ(result, c.result);
    const std::string stored = server.Root() + "\\incoming\\" + kRemoteName;
    const std::string log = server.Log();
    if (c.expected == 1) {
        EXPECT_TRUE(ReadFileBytes(stored) == archive) << log;
        if (c.serverTls) {
            EXPECT_NE(log.find("\"PROT P\""), std::string::npos) << log;
        }
    } else {
        // Not a byte of the archive reached the server (vsftpd may keep the empty file of
        // a refused data connection: it lets no anonymous client delete).
        EXPECT_TRUE(ReadFileBytes(stored).empty());
    }
    if (result.find("; nothing was sent") != std::string::npos) {
        // What says "nothing was sent" was refused before the login: not even the
        // anonymous login went out.
        EXPECT_EQ(log.find("\"USER anonymous\""), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Servers, UploadTlsTest,
    ::testing::Values(
        TlsCase{"pinned certificate, the server's", "127.0.0.121", true, false, "required", Pin::Server, 1,
                kProgressText},
        // vsftpd's default require_ssl_reuse=YES: the data connection must resume the control
        // connection's TLS session. Windows' Schannel resumes it (same credentials, same
        // server name); Wine's never resumes a session, so under Wine the server refuses the
        // data connection, and the upload must fail saying so.
        TlsCase{"vsftpd's default: the data connection must reuse the session", "127.0.0.128", true, true,
                "required", Pin::Server, 0,
                "FTP ERROR !!!  TLS: the FTP server refused the protected data connection (\"522 SSL connection "
                "failed: session reuse required\")\n"},
        TlsCase{"a pin alone requires TLS", "127.0.0.122", true, false, "", Pin::Server, 1, kProgressText},
        TlsCase{"pinned certificate, another one", "127.0.0.123", true, false, "required", Pin::Other, 0,
                "FTP ERROR !!!  TLS: the FTP server's certificate is not the pinned one (its SHA-256 fingerprint "
                "is *"},
        TlsCase{"self-signed certificate against the trust store", "127.0.0.124", true, false, "required", Pin::None,
                0,
                "FTP ERROR !!!  TLS: the FTP server's certificate does not verify: its issuer is not a trusted "
                "authority (0x800B0109); its SHA-256 fingerprint is *"},
        TlsCase{"required TLS, plain server", "127.0.0.125", false, true, "required", Pin::None, 0,
                "FTP ERROR !!!  TLS: the FTP server does not offer TLS (AUTH TLS answered \"530 Please login with "
                "USER and PASS.\"); nothing was sent\n"},
        TlsCase{"a TLS value not understood", "127.0.0.126", true, false, "yes please", Pin::None, 0,
                "FTP ERROR !!!  the configured FTP TLS value 'yes please' is not understood (required or none); "
                "nothing was sent\n"},
        TlsCase{"no TLS configured: plain FTP as always", "127.0.0.127", false, true,
                "", Pin::None, 1, kProgressText}));

// A certificate in this workstation's trust store, for the length of a test.
class TrustedForTheTest {
public:
    explicit TrustedForTheTest(const std::string& pem)
    {
        DWORD size = 0;
        CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr);
        m_der.resize(size);
        m_added = size != 0 &&
                  CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, m_der.data(), &size, nullptr,
                                       nullptr) &&
                  CertAddEncodedCertificateToSystemStoreA("ROOT", m_der.data(), size);
    }
    ~TrustedForTheTest()
    {
        HCERTSTORE root = CertOpenSystemStoreA(0, "ROOT");
        PCCERT_CONTEXT found = nullptr;
        while (root && (found = CertEnumCertificatesInStore(root, found)) != nullptr) {
            if (found->cbCertEncoded == m_der.size() &&
                std::equal(m_der.begin(), m_der.end(), found->pbCertEncoded)) {
                CertDeleteCertificateFromStore(CertDuplicateCertificateContext(found));
                CertFreeCertificateContext(found);
                break;
            }
        }
        if (root)
            CertCloseStore(root, 0);
    }
    bool Added() const { return m_added; }

private:
    std::vector<BYTE> m_der;
    bool m_added = false;
};

// With the server's certificate trusted by the workstation (and made out for the name the
// configuration gives), the trust store lets the upload through without a pin.
TEST(UploadTls, ServerTrustedByTheWorkstationNeedsNoPin)
{
    ScratchDir local("tls-trusted");
    const std::string archive(300000, 'z');
    const std::string zipPath = local / kRemoteName;
    WriteFileBytes(zipPath, archive);
    VsftpdServer server("127.0.0.129", VsftpdServer::Setup::OpenUpload, {"incoming"});
    server.EnableTls(false);
    ASSERT_TRUE(server.Start()) << server.StartOutput();
    TrustedForTheTest trusted(server.CertificatePem());
    ASSERT_TRUE(trusted.Added());
    const std::string config = local / "Current_Trovel.ini";
    WriteIni(config, "CONFIGURATION", "FTP Path", "127.0.0.129\\incoming");
    WriteIni(config, "CONFIGURATION", "FTP TLS", "required");

    std::string result;
    EXPECT_EQ(Upload(config, zipPath, result), 1) << result;
    server.Stop();
    EXPECT_TRUE(ReadFileBytes(server.Root() + "\\incoming\\" + kRemoteName) == archive);
}

TEST(FtpTlsSettings, ReadsTheTwoKeys)
{
    FtpTlsSettings settings;
    std::string error;
    ASSERT_TRUE(ParseFtpTlsSettings(" Required ", "", settings, error));
    EXPECT_TRUE(settings.required);
    EXPECT_EQ(settings.fingerprint, "");
    ASSERT_TRUE(ParseFtpTlsSettings("none", "", settings, error));
    EXPECT_FALSE(settings.required);
    const std::string pin = "AB:cd:" + std::string(60, '0');
    ASSERT_TRUE(ParseFtpTlsSettings("", pin, settings, error));
    EXPECT_TRUE(settings.required);
    EXPECT_EQ(settings.fingerprint, "abcd" + std::string(60, '0'));
    EXPECT_FALSE(ParseFtpTlsSettings("", "AB:CD", settings, error));
    EXPECT_FALSE(ParseFtpTlsSettings("", std::string(63, '0') + "g", settings, error));
    EXPECT_EQ(FingerprintText(std::string("\x01\xab\xff", 3)), "01:AB:FF");
}

}  // namespace
