// The run's plan, read once from the definitions folder before the first stage.
#include <gtest/gtest.h>

#include "Definitions.h"
#include "RunPlan.h"
#include "TestSupport.h"

namespace {

using testing_support::ScratchDir;
using testing_support::WriteFileBytes;

// A definitions folder with a configuration, a selection of two packages and three current
// package files; each case plans an attended or an unattended run over it.
TEST(PlanRun, PathsNamesAndSettingsComeFromOnePlace)
{
    // defs holds the definitions, and local is the folder named by Local Directory.
    ScratchDir defs("plan-defs"), local("plan-local");
    // The configuration has a trailing backslash on Local Directory, an empty FTP Path, an FTP
    // Server with a path part, Perform FTP off and a certificate padded with blanks.
    WriteFileBytes(defs / "Current_Trovel.ini",
                   "[CONFIGURATION]\r\nLocal Directory=" + local.Path() +
                       "\\\r\nRegion=EMEA\r\nPassword Enable=1\r\nPassword Value=s3cret\r\n"
                       "FTP Path=\r\nFTP Server=ftp.example\\reports\r\nPerform FTP=0\r\n"
                       "Support Certificate=  cert.pem  \r\n\r\n"
                       "[SELECT PACKAGE]\r\n0)Name=Logs\r\n1)Name=Drive Logs\r\n");
    // There are three package files but only two selected packages. The attended plan counts the
    // selection (2), and the unattended one counts every current package file (3).
    for (const char* package : {"Logs", "Drive Logs", "Extra"})
        WriteFileBytes(defs / (std::string("Current_Package_") + package + ".ini"), "[FILES]\r\n");

    struct Case {
        const char* what;
        bool unattended;
        TrovelRunOptions options;
        const char* name;      // names the folder and the archive
        const char* region;
        const char* subject;
        int packageCount;
        // The unattended plan performs FTP although Perform FTP=0.
        bool performFtp;
    } const cases[] = {
        {"attended", false, {}, "WS-0042", "EMEA", "host subject", 2, false},
        {"unattended with options", true, {"ACME", "Aldera", "APAC", "Weekly", ""}, "ACME", "APAC", "Weekly", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reads the definitions afresh.
        CTrovelDefinitions definitions;
        definitions.SetDefinitionsDir(defs.Path() + "\\");
        // The options are ignored when attended. Unattended, customer ACME replaces the machine id
        // "WS-0042" as the name, and APAC and Weekly replace the region and subject.
        const TrovelRunPlan plan =
            PlanRun(definitions, "WS-0042", "2024_05_14_09_31", c.unattended, c.options, "host subject", "host text");

        // For example, "<local>\ACME_2024_05_14_09_31" unattended and
        // "<local>\WS-0042_2024_05_14_09_31" attended.
        const std::string folder = local.Path() + "\\" + c.name + "_2024_05_14_09_31";
        EXPECT_EQ(plan.m_strConfigFile, defs / "Current_Trovel.ini");
        EXPECT_EQ(plan.m_strLocalDir, local.Path() + "\\");
        EXPECT_EQ(plan.m_strCollectDir, folder);
        EXPECT_EQ(plan.m_strZipPath, folder + ".zip");
        EXPECT_EQ(plan.m_strDescriptionPath, folder + "\\" + c.name + "_2024_05_14_09_31.txt");
        EXPECT_EQ(ArchiveName(plan), std::string(c.name) + "_2024_05_14_09_31.zip");
        EXPECT_EQ(plan.m_strRegion, c.region);
        EXPECT_EQ(plan.m_strSubject, c.subject);
        // The options' description is empty, so the host's text stays in both cases.
        EXPECT_EQ(plan.m_strDescription, "host text");
        EXPECT_EQ(plan.m_nPackageCount, c.packageCount);
        // Both plans keep the selection list with its trailing comma.
        EXPECT_EQ(plan.m_strSelectedPackages, "Logs,Drive Logs,");
        EXPECT_EQ(plan.m_strPassword, "s3cret");
        // FTP Path is empty here, the target is the whole FTP Server value and m_bFtpPathForm
        // stays false.
        EXPECT_EQ(plan.m_strFtpTarget, "ftp.example\\reports");
        EXPECT_FALSE(plan.m_bFtpPathForm);
        EXPECT_EQ(plan.m_bPerformFtp, c.performFtp);
        // The certificate name loses its surrounding blanks.
        EXPECT_EQ(plan.m_strSupportCertificate, "cert.pem");
    }
}

}  // namespace
