/*
 * Checks the program's registry state and the configuration files it writes, each test on a
 * freshly staged workstation: the first-launch flag and the date it records, where the product's
 * serial number and customer name come from, and the collector configuration written into the
 * Current folder. Every test builds a Staged object first, so it starts from the program key
 * holding its set-up flags and an empty program folder as the current folder, and both are removed
 * when it ends. Registry values are read back through GetValue, which reports a missing value as
 * "<absent>". Files are compared byte for byte.
 */
#include "Submission.h"
#include "Dates.h"
#include "Identification.h"
#include "StateRegistry.h"
#include "TestSupport.h"
#include "Workstation.h"

#include <gtest/gtest.h>

using testing_support::ReadFileBytes;
using testing_support::PathExists;
using testing_support::SourcePath;
using testing_support::WriteFileBytes;
using namespace workstation;

namespace {

TEST(FirstLaunch, FlagTable)
{
    Staged staged;
    // Each row gives the flag before CheckFirstLaunch, the flag afterwards, and whether today's
    // date is recorded. Only the exact text "1" counts as a first launch, so "yes" and "1 " with
    // its trailing blank are left unchanged and no date is written.
    struct Case {
        const char* flag;  // nullptr: value absent
        const char* flagAfter;
        bool dateWritten;
    } cases[] = {
        {"1", "0", true},
        {"0", "0", false},
        {"yes", "yes", false},
        {"1 ", "1 ", false},
        {nullptr, "<absent>", false},
    };
    for (const Case& c : cases) {
        // Both values are deleted before every row, so a flag or date left by the previous row
        // cannot satisfy this row's expectations.
        RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kKey, "First Launch Flag");
        RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kKey, "Reminder First Launch Date");
        if (c.flag)
            SetValue(kKey, "First Launch Flag", c.flag);
        CheckFirstLaunch();
        // The streamed text names the row in a failure message, with "absent" for the row that has
        // no value.
        EXPECT_EQ(GetValue(kKey, "First Launch Flag"), c.flagAfter) << (c.flag ? c.flag : "absent");
        EXPECT_EQ(GetValue(kKey, "Reminder First Launch Date"), c.dateWritten ? TodayDateText() : "<absent>")
            << (c.flag ? c.flag : "absent");
    }

    // A second opening changes nothing; a date from an earlier day stays.
    SetValue(kKey, "First Launch Flag", "1");
    // The loop's last row leaves both values absent, so this call turns the flag to "0" and
    // records today's date.
    CheckFirstLaunch();
    SetValue(kKey, "Reminder First Launch Date", "2001-01-01");
    // The flag is already "0", so the earlier date written just above survives this second call.
    CheckFirstLaunch();
    EXPECT_EQ(GetValue(kKey, "First Launch Flag"), "0");
    EXPECT_EQ(GetValue(kKey, "Reminder First Launch Date"), "2001-01-01");

    // Without the key nothing is created.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey);
    // With the whole key gone, neither CheckFirstLaunch nor WriteStateValue may recreate it;
    // WriteStateValue returns false instead.
    CheckFirstLaunch();
    EXPECT_FALSE(WriteStateValue("Data Submission Performed", "1"));
    EXPECT_FALSE(KeyExists(kKey));
}

TEST(Identification, ProductAndRegistrySourcesOfTheSerialNumber)
{
    Staged staged;
    // The model equals the "Product" value that Staged writes into the program key.
    EXPECT_EQ(GetProductType(), "Aldera 800");
    SetValue(kSiteKey, "Serial", "AL800-REG");
    SetValue(kSiteKey, "Customer", "Printshop Example");
    // Reading accepts four spellings of one reference: the "Registry:HKLM\" prefix, the full hive
    // name, the short hive name, or the key path alone starting at SOFTWARE.
    for (const char* prefix : {"Registry:HKLM\\", "HKEY_LOCAL_MACHINE\\", "HKLM\\", ""}) {
        std::string reference = std::string(prefix) + kSiteKey + "\\Serial";
        EXPECT_EQ(ReadRegistryReference(reference), "AL800-REG") << reference;
        EXPECT_EQ(DetectSerialNumber(reference), "AL800-REG") << reference;
    }
    EXPECT_EQ(ReadRegistryReference(std::string("HKLM\\") + kSiteKey + "\\Missing"), "");
    EXPECT_EQ(DetectSerialNumber(std::string("software\\velmora\\corvidasite\\serial")), "")
        << "only an upper-case SOFTWARE marks a registry reference";

    // Writing: an existing key only, and not through the "Registry:HKLM\" form.
    EXPECT_TRUE(WriteRegistryReference(std::string("HKLM\\") + kSiteKey + "\\Customer", "New Name"));
    // Writing goes through the short hive form and changes the existing value in place.
    EXPECT_EQ(GetValue(kSiteKey, "Customer"), "New Name");
    EXPECT_FALSE(WriteRegistryReference(std::string("Registry:HKLM\\") + kSiteKey + "\\Customer", "Other"));
    // The rejected "Registry:HKLM\" write leaves the earlier value untouched.
    EXPECT_EQ(GetValue(kSiteKey, "Customer"), "New Name");
    EXPECT_FALSE(WriteRegistryReference("HKLM\\SOFTWARE\\Velmora\\NoSuchKey\\Customer", "x"));
    // A refused write to a missing key must not create that key as a side effect.
    EXPECT_FALSE(KeyExists("SOFTWARE\\Velmora\\NoSuchKey"));
}

TEST(Identification, IdentifyFillsEmptyFieldsFromTheModelsSources)
{
    Staged staged;
    SetValue(kSiteKey, "Serial", "AL800-REG");
    SetValue(kSiteKey, "Customer", "Printshop Example");
    // Each model has its own section. For the staged model, both entries are registry references.
    // For the other model, both are plain text that is no registry reference.
    WriteFileBytes(".\\Corvida.ini",
                   "[Aldera 800]\r\nSerialNumber=HKLM\\SOFTWARE\\Velmora\\CorvidaSite\\Serial\r\n"
                   "CustomerName=SOFTWARE\\Velmora\\CorvidaSite\\Customer\r\n"
                   "[Aldera 600]\r\nSerialNumber=Kestrin SYSTEMINFO log\r\nCustomerName=Printshop\r\n");

    ReportRecord fresh;
    // Every field of an empty record can be filled: the model from the registry, the serial number
    // and customer name through the section's references. The call returns false here.
    EXPECT_FALSE(IdentifyProduct(fresh));
    EXPECT_EQ(fresh.ProductType, "Aldera 800");
    EXPECT_EQ(fresh.ProductSerialNumber, "AL800-REG");
    EXPECT_EQ(fresh.CustomerName, "Printshop Example");

    // A loaded report keeps its model and serial number, typed or not.
    ReportRecord typed;
    typed.ProductType = "Aldera 600";
    typed.ProductSerialNumber = "user^1234";
    // The typed serial number stays and the customer name stays empty, and the call returns true.
    EXPECT_TRUE(IdentifyProduct(typed));
    EXPECT_EQ(typed.ProductSerialNumber, "user^1234");
    EXPECT_EQ(typed.CustomerName, "") << "a value that is no registry reference is ignored";
    ReportRecord kept;
    kept.ProductSerialNumber = "OLD-1";
    // The record has no model, so one is filled in, but its existing serial number is kept.
    EXPECT_FALSE(IdentifyProduct(kept));
    EXPECT_EQ(kept.ProductSerialNumber, "OLD-1");

    // SystemInfo.xml through the Path variable.
    char saved[8192] = {};
    // Path is saved here and restored at the end, because the test replaces it to steer the search
    // for SystemInfo.xml.
    GetEnvironmentVariableA("Path", saved, sizeof(saved));
    MakeDirs(Staged::Path("Platform\\Kestrin\\Logs"));
    CopyFileA(SourcePath("tests\\fixtures\\corvida\\SystemInfo.xml").c_str(),
              Staged::Path("Platform\\Kestrin\\Logs\\SystemInfo.xml").c_str(), FALSE);
    // Only the staged bin folder and c:\windows are on Path. The log sits in the Logs folder
    // beside that bin folder and is found from there.
    SetEnvironmentVariableA("Path", (std::string("c:\\windows;") + Staged::Path("Platform\\Kestrin\\bin")).c_str());
    ReportRecord fromXml;
    fromXml.ProductType = "Aldera 600";
    EXPECT_FALSE(IdentifyProduct(fromXml));
    EXPECT_EQ(fromXml.ProductSerialNumber, "AL800-4711");
    // With c:\windows alone on Path the log is not found, so the serial number stays empty for the
    // user to type.
    SetEnvironmentVariableA("Path", "c:\\windows");
    ReportRecord noXml;
    noXml.ProductType = "Aldera 600";
    EXPECT_TRUE(IdentifyProduct(noXml)) << "nothing found: the user types it";
    EXPECT_EQ(noXml.ProductSerialNumber, "");
    SetEnvironmentVariableA("Path", saved);

    // A model without a section gets nothing.
    ReportRecord unknown;
    // A model with no section in the tool configuration gets no values, and the call returns true.
    unknown.ProductType = "Unknown 1";
    EXPECT_TRUE(IdentifyProduct(unknown));
    EXPECT_EQ(unknown.CustomerName, "");
}

// Written out by hand, byte for byte: two lone line feeds first, the blank before the
// line end of "Local Directory", the empty line after "PerForm Ftp".
const char kExpectedTrovelIni[] =
    "\n\n[Device Version]\r\n"
    "version   =  1\r\n"
    "\r\n\r\n[configuration]\r\n"
    "FTP Path         =  /reports/aldera\r\n"
    "Local Directory      =  C:\\Velmora\\Corvida\\Collection\\ \r\n"
    "PerForm Ftp  =  1\r\n\r\n"
    "Password enable  =  1\r\n"
    "Password Value   =  pavis\r\n"
    "Computer Name    =  NULL\r\n"
    "Registry Field     =  HKLM\\SOFTWARE\\Velmora\\CorvidaSite\\Serial\r\n"
    "User Defined       =  NULL\r\n"
    "SystemInfo   =  NULL\r\n"
    "Region           =  Europe North\r\n"
    "Device Name      =  Aldera 800\r\n"
    "\r\n\r\n[SELECT PACKAGE]\r\n"
    "0)Name   = Aldera\r\n";

TEST(CollectorConfiguration, WritesTheDefinitionFilesByteForByte)
{
    Staged staged;
    // The model's section supplies the FTP path, the serial number's registry reference and the
    // package name. The region comes from the report's GroupCustomer section.
    WriteFileBytes(".\\Corvida.ini",
                   "[Aldera 800]\r\nFTP Path=/reports/aldera\r\n"
                   "SerialNumber=HKLM\\SOFTWARE\\Velmora\\CorvidaSite\\Serial\r\nPackageName=Aldera\r\n");
    MakeDirs(".\\Data");
    WriteFileBytes(".\\Data\\Corvidadata.ini", "[GroupCustomer]\r\nCustomerRegion=Europe North\r\n");
    // The package definition must be copied under a Current_ name rather than moved; it still
    // exists afterwards.
    WriteFileBytes(".\\Current\\Package_Aldera.ini", "[PACKAGE]\r\nfiles=1\r\n");
    // These two stale files carry a "current_" prefix in different letter cases and an .ini
    // extension, and both must be deleted.
    WriteFileBytes(".\\Current\\current_old.INI", "stale");
    WriteFileBytes(".\\Current\\CURRENT_Package_Gone.ini", "stale");
    // Same prefix but not .ini, so this file must stay.
    WriteFileBytes(".\\Current\\current_keep.txt", "not an ini");
    // The previous file is longer than the new contents, so any leftover bytes would show that it
    // was not truncated.
    WriteFileBytes(".\\Current\\Trovel.ini", "previous contents that are longer than anything written now" +
                                                 std::string(2000, '#'));
    // The pointer to another folder must be replaced by the current folder ".\".
    WriteFileBytes(".\\Directory.ini", "[DIRECTORY]\r\nPath Directory=D:\\elsewhere\\\r\n");

    EXPECT_EQ(CCollector().PrepareCollectorConfiguration(), 1);

    EXPECT_EQ(ReadFileBytes(".\\Current\\Trovel.ini"), kExpectedTrovelIni);
    EXPECT_EQ(ReadFileBytes(".\\Current\\Current_Trovel.ini"), kExpectedTrovelIni);
    EXPECT_EQ(ReadFileBytes(".\\Current\\Current_Package_Aldera.ini"), "[PACKAGE]\r\nfiles=1\r\n");
    EXPECT_TRUE(PathExists(".\\Current\\Package_Aldera.ini"));
    EXPECT_FALSE(PathExists(".\\Current\\current_old.INI"));
    EXPECT_FALSE(PathExists(".\\Current\\CURRENT_Package_Gone.ini"));
    EXPECT_TRUE(PathExists(".\\Current\\current_keep.txt"));
    // Directory.ini gets its own fixed layout: blank lines first, blanks around the section name,
    // and a blank on each side of the value.
    EXPECT_EQ(ReadFileBytes(".\\Directory.ini"), "\r\n\r\n [DIRECTORY]  \r\n\r\n Path Directory= .\\ \r\n");

    // The collector reads it as an INI file: values trimmed.
    char value[256];
    // The Windows profile reader trims blanks around values, so the path with a trailing blank in
    // the file reads back without it.
    GetPrivateProfileStringA("configuration", "Local Directory", "", value, sizeof(value), ".\\Current\\Trovel.ini");
    EXPECT_STREQ(value, "C:\\Velmora\\Corvida\\Collection\\");
}

// The site's protection keys of the model's section reach the collector configuration,
// each as one line after "Device Name"; the rest of the file is as without them.
TEST(CollectorConfiguration, ProtectionKeysOfTheModelAreWrittenWhenSet)
{
    Staged staged;
    // Only keys in the model's section count. The fingerprint key sits in another section and must
    // not appear in the output.
    WriteFileBytes(".\\Corvida.ini",
                   "[Aldera 800]\r\nFTP Path=/reports/aldera\r\n"
                   "SerialNumber=HKLM\\SOFTWARE\\Velmora\\CorvidaSite\\Serial\r\nPackageName=Aldera\r\n"
                   "Support Certificate=C:\\Velmora\\Corvida\\SupportCentre.pem\r\nFTP TLS=required\r\n"
                   "[Other]\r\nFTP TLS Fingerprint=AB:CD\r\n");
    MakeDirs(".\\Data");
    WriteFileBytes(".\\Data\\Corvidadata.ini", "[GroupCustomer]\r\nCustomerRegion=Europe North\r\n");
    EXPECT_EQ(CCollector().PrepareCollectorConfiguration(), 1);

    std::string expected = kExpectedTrovelIni;
    const std::string after = "Device Name      =  Aldera 800\r\n";
    // The two key lines go right after the Device Name line, each written as "name  =  value".
    expected.insert(expected.find(after) + after.size(),
                    "Support Certificate  =  C:\\Velmora\\Corvida\\SupportCentre.pem\r\n"
                    "FTP TLS  =  required\r\n");
    EXPECT_EQ(ReadFileBytes(".\\Current\\Trovel.ini"), expected);
    char value[256];
    // The profile reader matches section names regardless of case, so "CONFIGURATION" finds
    // "[configuration]".
    GetPrivateProfileStringA("CONFIGURATION", "Support Certificate", "", value, sizeof(value),
                             ".\\Current\\Current_Trovel.ini");
    EXPECT_STREQ(value, "C:\\Velmora\\Corvida\\SupportCentre.pem");
}

TEST(CollectorConfiguration, MissingSettingsGiveEmptyValues)
{
    Staged staged;
    // With the model's name gone, no section applies. Every per-model value is written empty, and
    // no package copy with an empty name is made.
    RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kKey, "Product");
    EXPECT_EQ(CCollector().PrepareCollectorConfiguration(), 1);
    const std::string bytes = ReadFileBytes(".\\Current\\Trovel.ini");
    EXPECT_NE(bytes.find("FTP Path         =  \r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Device Name      =  \r\n"), std::string::npos);
    EXPECT_NE(bytes.find("0)Name   = \r\n"), std::string::npos);
    EXPECT_FALSE(PathExists(".\\Current\\Current_Package_.ini"));
}

}  // namespace
