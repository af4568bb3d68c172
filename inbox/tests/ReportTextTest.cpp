// The report file read as the workstation's profile reader reads it, and the description.
#include "DescriptionText.h"
#include "ReportFile.h"

#include <gtest/gtest.h>

namespace inbox {
namespace {

// Returns the first value under key, or "<absent>", which tells a missing key apart from an empty
// value.
std::string ValueOf(const ReportFileContent& content, const std::string& key)
{
    for (const auto& kv : content.values)
        if (kv.first == key)
            return kv.second;
    return "<absent>";
}

// The file exercises the reader's rules. Section and key names match regardless of case and
// surrounding blanks, and quotes and blanks around a value are stripped. The first occurrence of a
// key wins, and LF alone ends a line.
TEST(ReportFile, ReadsLikeTheProfileReader)
{
    const std::string file =
        "[Version]\r\nINIVersion=2.1\r\n"
        "  [groupcustomer]  \r\n"
        "  customername =  \"ACME  \"  \r\n"  // names without case, quotes and blanks stripped
        "CustomerName=second occurrence loses\r\n"
        "CustomerRegion= Select ...\n"      // LF alone ends a line too
        "[GroupGeneral]\r\nGeneralQ2Text=one\xA5two\r\nGeneralQ2YN=2\r\n"
        "[GroupInstallation]\r\nInstallationSummary=" + std::string(5000, 's') + "\r\n";
    ReportFileContent content = ReadReportFile(file);
    ASSERT_TRUE(content.readable) << content.problem;
    EXPECT_EQ(content.version, "2.1");
    // Every key of the field table is listed, 73 in all, and keys not in the file are present and
    // empty, as GeneralQ3YN below shows.
    EXPECT_EQ(content.values.size(), 73u);
    EXPECT_EQ(ValueOf(content, "CustomerName"), "ACME  ");
    EXPECT_EQ(ValueOf(content, "CustomerRegion"), "Select ...");
    EXPECT_EQ(ValueOf(content, "GeneralQ2Text"), "one\xA5two") << "raw: the store decodes";
    EXPECT_EQ(ValueOf(content, "GeneralQ2YN"), "2");
    EXPECT_EQ(ValueOf(content, "GeneralQ3YN"), "");
    // 5000 bytes are cut to 3999.
    EXPECT_EQ(ValueOf(content, "InstallationSummary").size(), 3999u) << "the loader's buffer";
}

TEST(ReportFile, RefusesWhatIsNoReport)
{
    // The length 32 in the first row keeps the embedded NUL. The section line's 17 bytes and the
    // 14 of "CustomerName=a" make 31, the NUL is the 32nd, and the rest is cut off. The last row
    // puts 2 << 20, that is 2,097,152 bytes, of x after the section line.
    struct Case {
        std::string bytes;
        const char* problem;
    } cases[] = {
        {std::string("[GroupCustomer]\r\nCustomerName=a\0b\r\n", 32), "not text"},
        {"plain words\r\nand more\r\n", "none of the report's sections"},
        {"[Other]\r\nkey=value\r\n", "none of the report's sections"},
        {"[GroupCustomer]\r\n" + std::string(2 << 20, 'x'), "larger than a report"},
    };
    for (const Case& c : cases) {
        ReportFileContent content = ReadReportFile(c.bytes);
        EXPECT_FALSE(content.readable);
        EXPECT_NE(content.problem.find(c.problem), std::string::npos) << content.problem;
    }
}

// An unattended run's description. The padding after each label is stripped, and the IP line
// splits into addresses on blanks. The collection date keeps its inner double blank, and the
// computer name is converted to UTF-8. The problem lines are joined with LF alone, dropping the
// trailing blank line.
TEST(Description, UnattendedRunWithAllLines)
{
    Description d = ParseDescription(
        "Trovel Version 3.00.07\r\n\r\nCollection Date: 05/14/07  09:31:12\r\n"
        "IP Address:      127.0.0.1      10.1.2.3\r\nProduct:         Aldera 800\r\n"
        "Computer Name:   WS-\xE9t\xE9\r\nRegion:          EMEA\r\n\r\nSubject:\r\n--------\r\n"
        "Installation Report\r\n\r\nProblem Description:\r\n--------------------\r\n"
        "first line\r\nsecond line\r\n \r\n");
    EXPECT_TRUE(d.present);
    EXPECT_EQ(d.version, "Trovel Version 3.00.07");
    EXPECT_EQ(d.collectionDate, "05/14/07  09:31:12");
    EXPECT_EQ(d.ipAddresses, (std::vector<std::string>{"127.0.0.1", "10.1.2.3"}));
    EXPECT_EQ(d.product, "Aldera 800");
    EXPECT_EQ(d.computerName, "WS-\xC3\xA9t\xC3\xA9") << "the code page read as UTF-8";
    EXPECT_EQ(d.region, "EMEA");
    EXPECT_EQ(d.subject, "Installation Report");
    EXPECT_EQ(d.problem, "first line\nsecond line");
}

// An attended run, LF-only, whose IP line is empty and which has no Product line; missing or empty
// fields come out as empty strings.
TEST(Description, AttendedRunWithoutProductAndEmptySubject)
{
    Description d = ParseDescription(
        "Trovel Version 3.00.07\n\nCollection Date: 05/14/07  09:31:12\nIP Address:      \n"
        "Computer Name:   WS\nRegion:          Unknown\n\nSubject:\n--------\n\n\nProblem Description:\n"
        "--------------------\nsee xml report.\n \n");
    EXPECT_EQ(d.product, "");
    EXPECT_TRUE(d.ipAddresses.empty());
    EXPECT_EQ(d.region, "Unknown");
    EXPECT_EQ(d.subject, "");
    EXPECT_EQ(d.problem, "see xml report.");
}

}  // namespace
}  // namespace inbox
