/*
 * Tests sealing an archive for a support centre: a file is encrypted for the RSA key in a support
 * certificate, and OpenSSL's cms -decrypt must give back exactly the bytes that were sealed. A
 * fixture makes the centre's keys once for the whole suite, and each test stops at SetUp if making
 * them failed. The tests cover SealFile over a range of sizes, envelopes built by EnvelopeHeader
 * around content OpenSSL encrypted itself, LoadSupportCertificate's refusals and their messages,
 * the SealArchive stage as configured, and the length arithmetic for archives above 4 GiB.
 */
#include "Definitions.h"
#include "RunPlan.h"
#include "Stages.h"
#include "EngineTestSupport.h"
#include "Seal.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine_test;
using namespace testing_support;

namespace {

// The support centre's side (MakeSupportKeys), made once for the suite.
class SealKeys : public ::testing::Test {
protected:
    // Runs once before the suite's first test; the result and the tool output are kept so that
    // every test's SetUp can report them.
    static void SetUpTestSuite()
    {
        s_dir = new ScratchDir("seal-keys");
        s_ready = MakeSupportKeys(s_dir->Path(), &s_output);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_ready) << s_output; }

    static std::string Key(const std::string& name) { return *s_dir / name; }

    // `openssl cms -decrypt` of `sealed` with the suite's private key, into `into`.
    static int Decrypt(const std::string& sealed, const std::string& into, std::string& out)
    {
        // Paths are passed in their Unix form, in single quotes, to a host shell; callers treat a
        // result of 0 as success and read the tool's text from out.
        return RunHost("openssl cms -decrypt -inform DER -in '" + UnixPath(sealed) + "' -inkey '" +
                           UnixPath(Key("key.pem")) + "' -out '" + UnixPath(into) + "'",
                       &out);
    }

    static ScratchDir* s_dir;
    static bool s_ready;
    static std::string s_output;
};
// Out-of-class definitions of the suite's shared statics; s_dir stays null until SetUpTestSuite
// runs.
ScratchDir* SealKeys::s_dir = nullptr;
bool SealKeys::s_ready = false;
std::string SealKeys::s_output;

// Deterministic filler bytes: each byte comes from the next state of a fixed-seed linear
// congruential step, taking the bits from 23 upward and keeping the low eight of those in the
// char, so every run seals the same content.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    unsigned state = 7;
    for (char& c : bytes)
        c = static_cast<char>((state = state * 1103515245u + 12345u) >> 23);
    return bytes;
}

// Sizes around the block and the encryption chunk (1 MiB): OpenSSL opens each sealed file,
// from the PEM and from the DER certificate, to the very bytes sealed.
TEST_F(SealKeys, OpenSslOpensTheSealedFileToTheSameBytes)
{
    // 15 and 16 sit around the 16-byte cipher block, and the last three sit just below, just above
    // and well beyond the 1 MiB chunk.
    const size_t sizes[] = {0, 15, 16, 1000, (1 << 20) - 1, (1 << 20) + 17, 3 * (1 << 20)};
    ScratchDir work("seal-roundtrip");
    // The same sizes are sealed for the certificate read from PEM and from DER, which must load to
    // the same key.
    for (const char* certificateFile : {"cert.pem", "cert.der"}) {
        SupportCertificate certificate;
        std::string error;
        ASSERT_TRUE(LoadSupportCertificate(Key(certificateFile), certificate, error)) << error;
        for (size_t size : sizes) {
            const std::string what = std::string(certificateFile) + ", " + std::to_string(size) + " bytes";
            const std::string plain = Pattern(size);
            WriteFileBytes(work / "a.zip", plain);
            SealFigures figures;
            ASSERT_TRUE(SealFile(work / "a.zip", work / "a.zip.p7m", certificate, error, &figures)) << what << error;
            const std::string sealed = ReadFileBytes(work / "a.zip.p7m");
            // The size SealFile reports must match the file it actually wrote.
            EXPECT_EQ(figures.sealedBytes, sealed.size()) << what;
            // For sizes under 64, the prefix is the whole plaintext, so both sides search for the
            // same text; from 64 bytes up, the first 64 plain bytes must not occur in the sealed
            // file.
            EXPECT_EQ(sealed.find(plain.substr(0, 64)), size < 64 ? sealed.find(plain) : std::string::npos)
                << what << ": the content must not appear in clear";
            std::string out;
            ASSERT_EQ(Decrypt(work / "a.zip.p7m", work / "opened", out), 0) << what << "\n" << out;
            EXPECT_TRUE(ReadFileBytes(work / "opened") == plain) << what;
            DeleteFileA((work / "opened").c_str());
            // Printed once per certificate, on the empty file, to show which key transport
            // SealFile chose.
            if (size == 0)
                std::printf("key transport on this platform: %s (OAEP status 0x%08lX)\n",
                            figures.transport == KeyTransport::RsaOaepSha256 ? "RSA-OAEP (SHA-256)"
                                                                             : "RSA PKCS #1 v1.5",
                            static_cast<unsigned long>(figures.oaepStatus));
        }
    }
}

// Both key transports in the envelope, whatever this platform's RSA can do: OpenSSL
// encrypts the content key (OAEP with SHA-256, or PKCS #1 v1.5) and the content, the
// envelope is ours, and `openssl cms -decrypt` must open it.
TEST_F(SealKeys, BothKeyTransportsOpenWithOpenSsl)
{
    ScratchDir work("seal-transports");
    SupportCertificate certificate;
    std::string error;
    ASSERT_TRUE(LoadSupportCertificate(Key("cert.pem"), certificate, error)) << error;
    // At 70000 bytes, the last AES block is partly filled, so padding is exercised.
    const std::string plain = Pattern(70000);
    WriteFileBytes(work / "plain", plain);
    WriteFileBytes(work / "key", std::string("0123456789abcdef0123456789ABCDEF"));
    // openssl enc takes the key and IV as hex, and these strings must give the same bytes as the
    // key file and iv above, or the envelope would name a different key.
    const std::string keyHex = "3031323334353637383961626364656630313233343536373839414243444546";
    const std::string iv = "IV of 16 bytes!!";
    const std::string ivHex = "4956206f662031362062797465732121";
    const struct {
        KeyTransport transport;
        const char* options;
    } transports[] = {
        {KeyTransport::RsaOaepSha256,
         "-pkeyopt rsa_padding_mode:oaep -pkeyopt rsa_oaep_md:sha256 -pkeyopt rsa_mgf1_md:sha256"},
        {KeyTransport::RsaPkcs1, "-pkeyopt rsa_padding_mode:pkcs1"},
    };
    // For each transport, OpenSSL encrypts the 32-byte content key under the certificate and the
    // content with AES-256-CBC; only the envelope header comes from EnvelopeHeader.
    for (const auto& t : transports) {
        std::string out;
        ASSERT_EQ(RunHost("cd '" + UnixPath(work.Path()) + "' && openssl pkeyutl -encrypt -certin -inkey '" +
                              UnixPath(Key("cert.pem")) + "' " + t.options +
                              " -in key -out key.enc && openssl enc -aes-256-cbc -K " + keyHex + " -iv " + ivHex +
                              " -in plain -out plain.enc",
                          &out),
                  0)
            << out;
        const std::string header = EnvelopeHeader(certificate.issuerDer, certificate.serialDer, t.transport,
                                                  ReadFileBytes(work / "key.enc"), iv, plain.size());
        // The header states the ciphertext length that follows, so header plus plain.enc forms the
        // whole sealed file.
        WriteFileBytes(work / "sealed.p7m", header + ReadFileBytes(work / "plain.enc"));
        ASSERT_EQ(Decrypt(work / "sealed.p7m", work / "opened", out), 0) << t.options << "\n" << out;
        EXPECT_TRUE(ReadFileBytes(work / "opened") == plain) << t.options;
        DeleteFileA((work / "opened").c_str());
    }
}

TEST_F(SealKeys, CertificateIsReadOrRefusedWithItsText)
{
    SupportCertificate info;
    std::string error;
    ASSERT_TRUE(LoadSupportCertificate(Key("cert.pem"), info, error)) << error;
    EXPECT_NE(info.subject.find("CN=Support Centre"), std::string::npos) << info.subject;
    EXPECT_EQ(info.keyBits, 2048u);
    EXPECT_FALSE(info.expired);
    // 19 characters is the date-and-time form seen in the expired message, with the date, a space
    // and the time.
    EXPECT_EQ(info.notAfter.size(), 19u) << info.notAfter;

    const struct {
        const char* file;
        const char* text;  // after "Support certificate '<path>'"
    } refused[] = {
        {"missing.pem", " cannot be read (error 2)."},
        {"garbage.der", " is not an X.509 certificate (PEM or DER)."},
        {"truncated.pem", " is not an X.509 certificate (PEM or DER)."},
        {"expired.pem", " expired on 2020-02-01 00:00:00 UTC."},
        {"ec.pem", " holds no RSA key (key algorithm 1.2.840.10045.2.1)."},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(LoadSupportCertificate(Key(c.file), info, error)) << c.file;
        // The whole message is compared, so the path and the exact wording after it are part of
        // what is tested.
        EXPECT_EQ(error, "Support certificate '" + Key(c.file) + "'" + c.text);
    }
    // The expired one is still shown for what it is (a check prints it).
    LoadSupportCertificate(Key("expired.pem"), info, error);
    EXPECT_TRUE(info.expired);
    EXPECT_NE(info.subject.find("CN=Old Centre"), std::string::npos);
}

// The run's stage: sealed beside the zip for the configured certificate; nothing at all
// without one; refused, with no sealed file, for a certificate that may not be used.
TEST_F(SealKeys, SealArchiveFollowsTheConfiguration)
{
    ScratchDir local("seal-stage");
    const std::string zip = local / "M1_2020_06_15_12_00.zip";
    WriteFileBytes(zip, Pattern(5000));
    // A missing key and an empty key both lead to success with nothing sealed; an expired
    // certificate leads to failure with the reason prefixed and no file.
    const struct {
        const char* certificate;  // nullptr: the key is not set
        bool ok;
        const char* sealedName;
        std::string error;
    } cases[] = {
        {nullptr, true, "", ""},
        {"", true, "", ""},
        {"cert.pem", true, "M1_2020_06_15_12_00.zip.p7m", ""},
        {"expired.pem", false, "",
         "The archive was not sent: Support certificate '" + Key("expired.pem") +
             "' expired on 2020-02-01 00:00:00 UTC."},
    };
    for (const auto& c : cases) {
        const std::string config = local / "Current_Trovel.ini";
        // Removed first so that each case's configuration holds only the values that case writes.
        DeleteFileA(config.c_str());
        WriteIni(config, "CONFIGURATION", "Password Enable", "1");
        if (c.certificate != nullptr)
            WriteIni(config, "CONFIGURATION", "Support Certificate",
                     *c.certificate ? Key(c.certificate) : std::string());
        CTrovelDefinitions definitions;
        TrovelRunPlan plan;
        plan.m_strConfigFile = config;
        plan.m_strMachineId = "M1";
        plan.m_strStamp = "2020_06_15_12_00";
        plan.m_strZipPath = zip;
        // The plan takes the certificate setting from the file written above before SealArchive
        // reads it.
        PlanFromConfiguration(definitions, plan);
        const std::string what = c.certificate ? c.certificate : "no key";
        const SealOutcome sealed = SealArchive(plan, definitions);
        EXPECT_EQ(sealed.ok, c.ok) << what;
        EXPECT_EQ(sealed.failure, c.error) << what;
        EXPECT_EQ(sealed.file.sealed ? sealed.file.name : std::string(), c.sealedName) << what;
        // A .p7m beside the zip must exist exactly when a sealed name is expected; a refused
        // certificate leaves none.
        EXPECT_EQ(PathExists(zip + ".p7m"), *c.sealedName != '\0') << what;
        if (*c.sealedName) {
            EXPECT_EQ(sealed.file.path, zip + ".p7m");
            std::string out;
            ASSERT_EQ(Decrypt(zip + ".p7m", local / "opened.zip", out), 0) << out;
            EXPECT_TRUE(ReadFileBytes(local / "opened.zip") == ReadFileBytes(zip));
            // Removed so that the next case's existence check starts clean.
            DeleteFileA((zip + ".p7m").c_str());
        }
    }
}

// Archives above 4 GiB: every length of the envelope takes its long form, and the lengths
// add up to the whole file (header + padded ciphertext).
TEST(EnvelopeHeader, LengthsFitArchivesOfAnySize)
{
    // A plaintext length that needs more than four bytes, since 5000000000 exceeds 2^32.
    const uint64_t plain = 5000000000ull;
    const std::string header =
        EnvelopeHeader(std::string("\x30\x00", 2), "\x01", KeyTransport::RsaOaepSha256, std::string(256, 'k'),
                       std::string(16, 'i'), plain);
    ASSERT_GT(header.size(), 7u);
    EXPECT_EQ(static_cast<unsigned char>(header[0]), 0x30);
    // Under DER rules, 0x85 after the SEQUENCE tag 0x30 means the length follows in five bytes,
    // the big-endian value read into told.
    ASSERT_EQ(static_cast<unsigned char>(header[1]), 0x85);
    uint64_t told = 0;
    for (int i = 2; i < 7; ++i)
        told = told << 8 | static_cast<unsigned char>(header[i]);
    // The outer length covers the rest of the header after its 7 tag and length bytes, plus the
    // whole ciphertext.
    EXPECT_EQ(told, header.size() - 7 + CbcCiphertextSize(plain));
    // 5000000000 is a multiple of 16, so a full block of padding is added, giving 5000000016; 0
    // gives 16 and 16 gives 32 for the same reason.
    EXPECT_EQ(CbcCiphertextSize(plain), 5000000016ull);
    EXPECT_EQ(CbcCiphertextSize(0), 16u);
    EXPECT_EQ(CbcCiphertextSize(16), 32u);
    // Three bytes leave 13 free in the block, so 13 bytes of value 0x0d fill it.
    EXPECT_EQ(PadLastBlock("abc"), "abc" + std::string(13, '\x0d'));
}

}  // namespace
