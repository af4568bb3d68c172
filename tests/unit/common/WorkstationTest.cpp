// The workstation layer: profile values, registry locations written as text, the
// SystemInfo.xml locator and the collector's FTP target rule.
#include "CollectorSettings.h"
#include "Profile.h"
#include "RegistryReference.h"
#include "SystemFacts.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace testing_support;

namespace {

// Each case reads one value through a buffer of size bytes, so the size includes the terminating
// null.
TEST(Profile, ReadsOneValueAsTheSystemCutsIt)
{
    ScratchDir dir("profile");
    const std::string ini = dir / "site.ini";
    // Name appears in two sections so that the section choice is visible, and Long is 5000
    // characters so that it overflows the 4000-byte buffer.
    WriteFileBytes(ini, "[Site]\r\nName=Printshop\r\nEmpty=\r\nLong=" + std::string(5000, 'x') +
                            "\r\nBlanks=  inner  \r\n[Other]\r\nName=Elsewhere\r\n");
    struct Case {
        std::string file, section, key;
        unsigned long size;
        std::string expected;
    } const cases[] = {
        {ini, "Site", "Name", 4000, "Printshop"},
        {ini, "site", "NAME", 4000, "Printshop"},  // names in any case
        {ini, "Other", "Name", 4000, "Elsewhere"},
        {ini, "Site", "Empty", 4000, ""},
        {ini, "Site", "Missing", 4000, ""},
        {ini, "Nowhere", "Name", 4000, ""},
        {dir / "missing.ini", "Site", "Name", 4000, ""},
        {"", "Site", "Name", 4000, ""},  // no path: nothing is read (not even Windows\site.ini)
        {ini, "Site", "Long", 4000, std::string(3999, 'x')},
        {ini, "Site", "Name", 5, "Prin"},
        {ini, "Site", "Name", 0, ""},
        {ini, "Site", "Blanks", 4000, "inner"},  // the system trims what surrounds a value
    };
    // Buffer sizes 4000, 5 and 0 give 3999 characters, "Prin" (4 characters plus the null) and an
    // empty string.
    for (const Case& c : cases)
        EXPECT_EQ(ReadProfileValue(c.file, c.section, c.key, c.size), c.expected)
            << c.file << " [" << c.section << "] " << c.key << " " << c.size;
}

TEST(Profile, WritesAndRemovesValues)
{
    ScratchDir dir("profile-write");
    const std::string ini = dir / "out.ini";
    // The first write creates out.ini in the existing scratch folder.
    EXPECT_TRUE(WriteProfileValue(ini, "CONFIGURATION", "Region", "North"));
    EXPECT_TRUE(WriteProfileValue(ini, "CONFIGURATION", "Device ID", "KS"));
    EXPECT_EQ(ReadProfileValue(ini, "CONFIGURATION", "Region"), "North");
    // A key with an empty value is there; a removed one is not.
    EXPECT_TRUE(WriteProfileValue(ini, "CONFIGURATION", "Password Value", ""));
    // HasProfileKey tells a key with an empty value from a missing key, which ReadProfileValue
    // cannot, since both read as "".
    EXPECT_TRUE(HasProfileKey(ini, "CONFIGURATION", "Password Value"));
    EXPECT_TRUE(HasProfileKey(ini, "CONFIGURATION", "Region"));
    EXPECT_TRUE(DeleteProfileKey(ini, "CONFIGURATION", "Region"));
    EXPECT_FALSE(HasProfileKey(ini, "CONFIGURATION", "Region"));
    // An empty file path never has the key.
    EXPECT_FALSE(HasProfileKey("", "CONFIGURATION", "Device ID"));
    // A deleted key reads empty, while the other keys in the section are left alone.
    EXPECT_EQ(ReadProfileValue(ini, "CONFIGURATION", "Region"), "");
    EXPECT_EQ(ReadProfileValue(ini, "CONFIGURATION", "Device ID"), "KS");
    EXPECT_FALSE(WriteProfileValue("", "CONFIGURATION", "Region", "North"));
    // The write does not create the missing folder, so it fails.
    EXPECT_FALSE(WriteProfileValue(dir / "no-such-folder\\out.ini", "CONFIGURATION", "Region", "North"));
}

TEST(Profile, NumberedKeys)
{
    // The number and the name are joined by ")": 12 and "HKEY" give "12)HKEY".
    EXPECT_EQ(NumberedKey(0, "Name"), "0)Name");
    EXPECT_EQ(NumberedKey(12, "HKEY"), "12)HKEY");
}

// FindRegistryRoot matches only the five long root names, in any case, and only as the whole first
// backslash-separated part; it returns the table entry or nullptr.
TEST(RegistryRoot, EachRootByItsLongNameInAnyCase)
{
    struct Case {
        const char* path;
        HKEY root;  // nullptr: no root
    } const cases[] = {
        {"HKEY_CLASSES_ROOT\\.txt", HKEY_CLASSES_ROOT},
        {"HKEY_CURRENT_USER\\Software", HKEY_CURRENT_USER},
        {"hkey_local_machine\\Software\\Morvane\\Id", HKEY_LOCAL_MACHINE},
        {"HKEY_USERS\\.DEFAULT\\x", HKEY_USERS},
        {"Hkey_Current_Config\\System", HKEY_CURRENT_CONFIG},
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKLM\\SOFTWARE\\Site", nullptr},  // short forms are the report program's references
        {"HKCU\\Software", nullptr},
        {"HKEY_LOCAL_MACHINEX\\SOFTWARE", nullptr},  // a longer first part is another name
        {"HKEY_USERS2\\x", nullptr},
        {"SOFTWARE\\Morvane", nullptr},
        {"\\HKEY_LOCAL_MACHINE\\SOFTWARE", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const RegistryRootName* root = FindRegistryRoot(c.path);
        // A path with no root compares as nullptr against the case's expected handle.
        EXPECT_EQ(root ? root->handle : nullptr, c.root) << c.path;
    }
}

// The last part is the value name, the parts between the root and the value name are the key path,
// and a trailing backslash leaves an empty name that selects the key's default value.
TEST(RegistryValuePath, SplitsRootKeyAndValue)
{
    struct Case {
        const char* text;
        bool valid;
        HKEY root;
        const char* keyPath;
        const char* valueName;
    } const cases[] = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Morvane\\Projects\\MACHINE\\Id", true, HKEY_LOCAL_MACHINE,
         "SOFTWARE\\Morvane\\Projects\\MACHINE", "Id"},
        {"hkey_local_machine\\Software\\Morvane\\Id", true, HKEY_LOCAL_MACHINE, "Software\\Morvane", "Id"},
        {"HKEY_USERS\\.DEFAULT\\x", true, HKEY_USERS, ".DEFAULT", "x"},
        {"HKEY_CURRENT_USER\\Key\\", true, HKEY_CURRENT_USER, "Key", ""},  // the key's default value
        {"HKEY_CURRENT_USER\\Value", false, nullptr, "", ""},               // no key path
        {"HKEY_CURRENT_USER", false, nullptr, "", ""},
        {"HKEY_CURRENT_USER\\", false, nullptr, "", ""},
        {"HKLM\\SOFTWARE\\Site\\Serial", false, nullptr, "", ""},
        {"SOFTWARE\\Morvane\\Id", false, nullptr, "", ""},
        {"", false, nullptr, "", ""},
    };
    // Each case starts from a fresh path, so a failed parse must leave root null and both strings
    // empty.
    for (const Case& c : cases) {
        RegistryValuePath path;
        EXPECT_EQ(ParseRegistryValuePath(c.text, path), c.valid) << c.text;
        EXPECT_EQ(path.root, c.root) << c.text;
        EXPECT_EQ(path.keyPath, c.keyPath) << c.text;
        EXPECT_EQ(path.valueName, c.valueName) << c.text;
    }
}

TEST(RegistryValuePath, ReadsTheNamedString)
{
    const char kKey[] = "Software\\CorvidaTests\\ValuePath";
    // Deleting the key first keeps anything left by an earlier run from changing the result.
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    // The size 7 is the six characters of SITE-9 plus the terminating null.
    ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, kKey, "Id", REG_SZ, "SITE-9", 7), ERROR_SUCCESS);
    EXPECT_EQ(ReadRegistryValuePath("HKEY_CURRENT_USER\\Software\\CorvidaTests\\ValuePath\\Id"), "SITE-9");
    // Key and value names are matched in any case, as the registry matches them.
    EXPECT_EQ(ReadRegistryValuePath("hkey_current_user\\software\\corvidatests\\valuepath\\id"), "SITE-9");
    EXPECT_EQ(ReadRegistryValuePath("HKEY_CURRENT_USER\\Software\\CorvidaTests\\ValuePath\\Other"), "");
    // The short root form is not accepted, so nothing is read.
    EXPECT_EQ(ReadRegistryValuePath("HKCU\\Software\\CorvidaTests\\ValuePath\\Id"), "");
    // The test key is removed again so the user's registry is left as it was.
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
}

// The first Path entry that contains the platform folder name in any case is used: the text before
// that name is lowercased and the fixed Logs\SystemInfo.xml tail is appended after the name.
TEST(SystemInfoLocator, FolderBeforeThePlatformEntryInLowerCase)
{
    struct Case {
        const char* path;
        const char* expected;
    } const cases[] = {
        {"c:\\windows;c:\\program files\\kestrin\\bin", "c:\\program files\\Kestrin\\Logs\\SystemInfo.xml"},
        {"C:\\Windows;C:\\Program Files\\Kestrin\\bin", "c:\\program files\\Kestrin\\Logs\\SystemInfo.xml"},
        {"C:\\Tools\\KESTRIN", "c:\\tools\\Kestrin\\Logs\\SystemInfo.xml"},
        {"C:\\Tools\\KeStRiN\\bin;D:\\Other\\Kestrin", "c:\\tools\\Kestrin\\Logs\\SystemInfo.xml"},  // the first
        {"c:\\a;D:\\X\\kestrin\\bin;c:\\kestrin2", "d:\\x\\Kestrin\\Logs\\SystemInfo.xml"},
        {"kestrin\\bin;c:\\windows", ""},  // at the very beginning: no folder
        {"c:\\windows;kestrin\\bin", ""},  // nothing before it in its entry either
        {"c:\\windows;c:\\system", ""},
        {"", ""},
    };
    // In "c:\a;D:\X\...\bin;c:\...2" the middle entry matches first, so the result starts "d:\x\"
    // and the later entry is ignored.
    for (const Case& c : cases)
        EXPECT_EQ(SystemInfoPathFromPathVariable(c.path), c.expected) << c.path;
}

// ReadFtpTarget uses a non-empty FTP Path with pathForm true, falls back to FTP Server with
// pathForm false, and returns empty text when neither is set.
TEST(FtpTarget, PathElseServer)
{
    ScratchDir dir("ftp-target");
    struct Case {
        std::string configuration;
        std::string text;
        bool pathForm;
    } const cases[] = {
        {"FTP Path=ftp.example\\in\\reports\r\nFTP Server=other\\in\r\n", "ftp.example\\in\\reports", true},
        {"FTP Path=\r\nFTP Server=other\\in\r\n", "other\\in", false},
        {"FTP Server=other\\in\r\n", "other\\in", false},
        {"FTP Path=server-only\r\n", "server-only", true},
        {"Region=North\r\n", "", false},
    };
    for (const Case& c : cases) {
        // Every case rewrites the same file, so each read sees only that case's configuration.
        const std::string config = dir / "Current_Trovel.ini";
        WriteFileBytes(config, "[CONFIGURATION]\r\n" + c.configuration);
        const FtpTarget target = ReadFtpTarget(config);
        EXPECT_EQ(target.text, c.text) << c.configuration;
        EXPECT_EQ(target.pathForm, c.pathForm) << c.configuration;
    }
    // A missing file gives empty text.
    EXPECT_EQ(ReadFtpTarget(dir / "missing.ini").text, "");
}

}  // namespace
