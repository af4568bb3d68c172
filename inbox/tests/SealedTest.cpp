// Sealed archives (.p7m), sealed here as the workstation seals them: CMS enveloped data,
// RSA key transport, AES-256, the plain zip inside.
#include "Files.h"
#include "Ingest.h"
#include "TestHelpers.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace inbox {
namespace {

using test::Quote;
using test::TempDir;

// Makes the keys and the sealed archive once for the whole suite with the openssl command line. It
// creates self-signed certificates with unencrypted keys for the centre and for a second party,
// and seals good.zip to the centre's certificate alone.
class Sealed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Kept on the heap so the folder lives from SetUpTestSuite to TearDownTestSuite, across
        // all tests of the suite.
        s_keys = new TempDir;
        for (const char* who : {"centre", "other"}) {
            test::RunResult r = test::RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + std::string(who) +
                                    " -keyout " + Quote(*s_keys / (std::string(who) + ".key")) + " -out " +
                                    Quote(*s_keys / (std::string(who) + ".crt")));
            ASSERT_EQ(r.exitCode, 0) << r.output;
        }
        // -binary keeps the zip's bytes untouched, and the sealed archive is written in DER.
        test::RunResult r = test::RunCommand("openssl cms -encrypt -aes256 -binary -outform DER -in " +
                                Quote(test::Archives() + "/good.zip") + " -out " + Quote(*s_keys / "good.p7m") + " " +
                                Quote(*s_keys / "centre.crt"));
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    static void TearDownTestSuite() { delete s_keys; }
    static TempDir* s_keys;
};
TempDir* Sealed::s_keys = nullptr;

// Reads a whole file and ignores failure, so a missing file gives an empty string.
std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    ReadWholeFile(path, bytes, 1 << 24);
    return bytes;
}

// Each row copies a source under a .p7m name and ingests it with a key file, or none. The wrong
// key quarantines the archive. No key, or a certificate given as the key, is Failed and leaves the
// upload in place. A certificate given as the archive is quarantined as not sealed.
TEST_F(Sealed, OpenedOnlyWithTheCentresKey)
{
    struct Case {
        const char* key;  // "" = none
        const char* source;
        IngestOutcome outcome;
        const char* reason;
    } cases[] = {
        {"centre.key", "good.p7m", IngestOutcome::Stored, ""},
        {"other.key", "good.p7m", IngestOutcome::Quarantined, "cannot be opened with this key"},
        {"", "good.p7m", IngestOutcome::Failed, "no private key"},  // stays until there is one
        {"centre.crt", "good.p7m", IngestOutcome::Failed, "cannot be read"},
        {"centre.key", "centre.crt", IngestOutcome::Quarantined, "not a sealed archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.source);
        TempDir root;
        test::CopyFile(*s_keys / c.source, root / "ACME_2026_12_13_04_00.p7m");
        std::unique_ptr<Store> store = OpenStore(root / "store", StoreMode::ReadWrite);
        IngestOptions options;
        // An empty key name means no key file at all.
        options.keyFile = *c.key ? *s_keys / c.key : "";
        IngestResult result = IngestFile(*store, root / "ACME_2026_12_13_04_00.p7m", options);
        EXPECT_EQ(result.outcome, c.outcome) << result.reason;
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
        EXPECT_EQ(IsRegularFile(root / "ACME_2026_12_13_04_00.p7m"), c.outcome == IngestOutcome::Failed);
        EXPECT_TRUE(ListFolder(root / "store/tmp").empty()) << "no opened copy is left behind";
        if (c.outcome == IngestOutcome::Failed) {
            // For a Failed archive nothing is recorded under the SHA-256 of its bytes.
            EXPECT_FALSE(store->FindArchive(Sha256Hex(ReadBytes(root / "ACME_2026_12_13_04_00.p7m"))));
            continue;
        }
        ReportDetail d = *store->GetReport(result.id);
        EXPECT_TRUE(d.sealed);
        EXPECT_EQ(d.archivePath.substr(d.archivePath.size() - 4), ".p7m") << "kept sealed, as received";
        // Only a stored archive has its report values checked.
        if (c.outcome == IngestOutcome::Stored) {
            EXPECT_EQ(d.summary.customerName, "ACME Print Shop");
            EXPECT_EQ(d.description.subject, "Installation Report");
        }
    }
}

// With no key option, the command line uses the key file named kStoreKeyFile inside the store
// folder, here a copy of the centre's key; exit code 0 is ExitOk, so nothing was quarantined.
TEST_F(Sealed, TheCliFindsTheKeyInTheStore)
{
    TempDir root;
    ASSERT_EQ(::mkdir((root / "up").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root / "store").c_str(), 0700), 0);
    test::CopyFile(*s_keys / "good.p7m", root / "up/a.p7m");
    test::CopyFile(*s_keys / "centre.key", root / ("store/" + std::string(kStoreKeyFile)));
    test::RunResult r = test::RunCommand(std::string(INBOX_BINARY) + " --store " + Quote(root / "store") + " ingest " + Quote(root / "up"));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("a.p7m: stored as #1"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace inbox
