/*
 * Checks the description file of a run: the local address list it quotes, and the exact bytes
 * WriteDescription writes for attended and unattended runs with the region taken from the option,
 * from the configuration, or from neither. Each case fills a plan, derives its folders with
 * PlanPaths and its region with PlanRegion, then writes the file. The collection date and
 * addresses differ from run to run, so they are captured from the written text and checked on
 * their own. The captured values are then spliced into the expected text, which is compared whole.
 */
#include "Definitions.h"
#include "RunPlan.h"
#include "Stages.h"
#include "EngineTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <regex>

using namespace engine_test;
using testing_support::ReadFileBytes;

namespace {

TEST(LocalAddressList, DottedAddressesSixBlanksApart)
{
    const std::string list = LocalAddressList();
    // One or more dotted quads separated by exactly six blanks; the loopback address must always
    // be listed.
    EXPECT_TRUE(std::regex_match(list, std::regex(R"(\d+\.\d+\.\d+\.\d+(      \d+\.\d+\.\d+\.\d+)*)"))) << list;
    EXPECT_NE(list.find("127.0.0.1"), std::string::npos) << list;
}

TEST(WriteDescription, FileIsByteExactInBothVariants)
{
    testing_support::ScratchDir local("desc");
    const std::string config = local / "Current_Trovel.ini";
    WriteIni(config, "CONFIGURATION", "Region", "EMEA");
    const std::string noRegion = local / "NoRegion.ini";
    WriteIni(noRegion, "CONFIGURATION", "Perform FTP", "1");

    // productLine is empty where no Product line is expected; subjectLine and descriptionLine are
    // the trimmed forms, e.g. "  Weekly check \t" must appear as "Weekly check".
    struct Case {
        const char* what;
        int unattended;
        std::string product, regionOption, configFile, subject, description;
        std::string productLine, region, subjectLine, descriptionLine;
    } const cases[] = {
        {"attended: no product line even with a product", 0, "Platesetter X", "", config, "Installation Report",
         "see xml report.", "", "EMEA", "Installation Report", "see xml report."},
        {"unattended: a product line even when empty", 1, "", "", config, "  Weekly check \t", "\r\n two words \n",
         "Product:         \r\n", "EMEA", "Weekly check", "two words"},
        {"the region option wins", 1, "Platesetter X", "APAC", config, "", "d", "Product:         Platesetter X\r\n",
         "APAC", "", "d"},
        {"no region anywhere", 0, "", "", noRegion, "s", "", "", "Unknown", "s", ""},
    };
    for (const Case& c : cases) {
        CTrovelDefinitions definitions;
        TrovelRunPlan plan;
        plan.m_strLocalDir = local.Path() + "\\deeper\\";
        plan.m_strMachineId = "M1";
        plan.m_strStamp = "2020_06_15_12_00";
        PlanPaths(plan);
        plan.m_strConfigFile = c.configFile;
        plan.m_strProduct = c.product;
        // The region option is used when given ("APAC"), else the configuration's Region ("EMEA"),
        // else "Unknown".
        plan.m_strRegion = PlanRegion(definitions, c.configFile, c.regionOption);
        plan.m_bUnattended = c.unattended;
        plan.m_strSubject = c.subject;
        plan.m_strDescription = c.description;
        EXPECT_TRUE(WriteDescription(plan, definitions).ok) << c.what;

        // PlanPaths appends "<machine>_<stamp>" to the local folder, which already ends in a
        // backslash.
        EXPECT_EQ(plan.m_strCollectDir, local.Path() + "\\deeper\\M1_2020_06_15_12_00");
        EXPECT_EQ(ArchiveName(plan), "M1_2020_06_15_12_00.zip");
        const std::string text = ReadFileBytes(plan.m_strCollectDir + "\\M1_2020_06_15_12_00.txt");

        std::smatch parts;
        ASSERT_TRUE(std::regex_search(text, parts,
                                      std::regex("Collection Date: (\\d\\d/\\d\\d/\\d\\d  \\d\\d:\\d\\d:\\d\\d)\r\n"
                                                 "IP Address:      ([0-9. ]*)\r\n")))
            << c.what << "\n" << text;
        const std::string date = parts[1], addresses = parts[2];
        char today[16];
        const time_t now = time(nullptr);
        // Only the mm/dd/yy part is compared with today; the time of day is left free.
        strftime(today, sizeof today, "%m/%d/%y", localtime(&now));
        EXPECT_EQ(date.substr(0, 8), today) << c.what;
        EXPECT_EQ(addresses, LocalAddressList()) << c.what;

        // The file ends with "\r\n" and one blank.
        const std::string expected = "Trovel Version 3.00.07\r\n\r\nCollection Date: " + date + "\r\nIP Address:      " +
                                     addresses + "\r\n" + c.productLine + "Computer Name:   M1\r\nRegion:          " +
                                     c.region + "\r\n\r\nSubject:\r\n--------\r\n" + c.subjectLine +
                                     "\r\n\r\nProblem Description:\r\n--------------------\r\n" + c.descriptionLine +
                                     "\r\n ";
        EXPECT_EQ(text, expected) << c.what;
    }
}

}  // namespace
