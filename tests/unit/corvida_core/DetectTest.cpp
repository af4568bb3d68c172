/*
 * Tests the detection helpers: choice lists and values read from the tool's ini file, stored date
 * text, the backup requirement and the packing of a recent backup, and workstation identification
 * through the Path variable, SystemInfo.xml tags, typed serials and registry references. Day
 * builds the SYSTEMTIME values the date and backup tables compare against. Tests that touch disk
 * work in a ScratchDir, and the Path test restores the process environment before it ends.
 */
#include "Backup.h"
#include "Dates.h"
#include "FileTree.h"
#include "FindFiles.h"
#include "Identification.h"
#include "TestSupport.h"
#include "Text.h"
#include "ToolConfig.h"

#include <gtest/gtest.h>

#include <vector>

using testing_support::PathExists;
using testing_support::ReadFileBytes;
using testing_support::RunHost;
using testing_support::ScratchDir;
using testing_support::SourcePath;
using testing_support::UnixPath;
using testing_support::WriteFileBytes;
using testing_support::ZipCheck;

namespace {

SYSTEMTIME Day(int year, int month, int day, int hour = 0)
{
    // Zero initialisation leaves minutes, seconds and weekday at 0, so only date and hour vary.
    SYSTEMTIME t = {};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    return t;
}

// ---- tool configuration -------------------------------------------------------------

TEST(ToolConfig, ChoiceListsFollowTheNumberedKeys)
{
    ScratchDir dir("choice");
    const std::string ini = dir / "Corvida.ini";
    // The sections are written to exercise gaps, surrounding blanks, an empty first key and quoted
    // values.
    WriteFileBytes(ini,
                   "[regions]\r\n1=Europe\r\n2=  Asia  \r\n4=Africa\r\n"
                   "[Workflow Type]\r\n1=\r\n2=Second\r\n"
                   "[Automation Type Aldera 800]\r\n1=\"Manual\"\r\n2=Manual\r\n");
    struct Case {
        const char* section;
        bool applicable;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"REGIONS", true, {" Select ...", "Europe", "Asia"}},  // gap at 3 ends the list
        {"Workflow Type", false, {"."}},                       // empty key 1: not applicable
        {"Automation Type Aldera 800", true, {" Select ...", "Manual", "Manual"}},
        {"Exposure Head Type Aldera 800", false, {"."}},
    };
    // A list starts with the " Select ..." placeholder followed by keys 1, 2 and so on up to the
    // first missing number, with values trimmed and quotes dropped; section names match in any
    // case, and a missing section gives the single "." entry.
    for (const Case& c : cases) {
        ChoiceList list = FillChoiceList(c.section, ini);
        EXPECT_EQ(list.applicable, c.applicable) << c.section;
        EXPECT_EQ(list.entries, c.entries) << c.section;
        // Every filled list starts with its first entry selected.
        EXPECT_EQ(list.selected, 0) << c.section;
    }
    // With the flag true, the type is appended after a space; with it false, the section name is
    // used as it is.
    EXPECT_EQ(ChoiceListSection("Automation Type", true, "Aldera 800"), "Automation Type Aldera 800");
    EXPECT_EQ(ChoiceListSection("REGIONS", false, "Aldera 800"), "REGIONS");
}

TEST(ToolConfig, ValuesAreCutAt3999AndAbsentValuesReadEmpty)
{
    ScratchDir dir("iniread");
    const std::string ini = dir / "Corvida.ini";
    WriteFileBytes(ini, "[Aldera 800]\r\nFTP Path=" + std::string(5000, 'f') + "\r\nPackageName=\r\n");
    // A 5000-character value is cut to 3999, and section and key names match in any case.
    EXPECT_EQ(ReadProfileValue(ini, "aldera 800", "ftp path"), std::string(3999, 'f'));
    EXPECT_EQ(ReadProfileValue(ini, "Aldera 800", "PackageName"), "");
    EXPECT_EQ(ReadProfileValue(dir / "missing.ini", "Aldera 800", "FTP Path"), "");
}

// ---- dates ------------------------------------------------------------------------

TEST(Dates, StoredDateTextIsZeroPadded)
{
    // Month and day are padded to two digits: 2008, 3, 5 gives "2008-03-05".
    EXPECT_EQ(FormatStoredDate(2008, 3, 5), "2008-03-05");
    EXPECT_EQ(FormatStoredDate(2008, 12, 31), "2008-12-31");
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Today's text follows the local clock and not UTC.
    EXPECT_EQ(TodayDateText(), FormatStoredDate(now.wYear, now.wMonth, now.wDay));
}

TEST(Dates, ParseStoredDateTable)
{
    struct Case {
        const char* text;
        int year, month, day;
    } cases[] = {
        {"2008-3-5", 2008, 3, 5},
        {"2008-03-05", 2008, 3, 5},
        {"20080305", 2007, 7, 7},
        {"2008-03", 2007, 7, 7},
        {"x-y-z", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // date is not initialised, so every case requires ParseStoredDate to set year, month and
        // day.
        SYSTEMTIME date;
        // In this table, text without dashes or with only two parts gives 2007-07-07, and
        // non-numeric parts give zeros.
        ParseStoredDate(c.text, date);
        EXPECT_EQ(date.wYear, c.year) << c.text;
        EXPECT_EQ(date.wMonth, c.month) << c.text;
        EXPECT_EQ(date.wDay, c.day) << c.text;
    }
    SYSTEMTIME now, parsed;
    GetLocalTime(&now);
    // Empty text parses as today's local date.
    ParseStoredDate("", parsed);
    EXPECT_EQ(FormatStoredDate(parsed.wYear, parsed.wMonth, parsed.wDay),
              FormatStoredDate(now.wYear, now.wMonth, now.wDay));
}

// Only calendar days are compared, so a 10:00 start and a 09:00 end on the same day pass.
TEST(Dates, StartOnOrBeforeEndByCalendarDay)
{
    struct Case {
        SYSTEMTIME start, end;
        bool ok;
        const char* startText;
        const char* endText;
    } cases[] = {
        {Day(2008, 3, 5, 10), Day(2008, 3, 5, 9), true, "2008-03-05", "2008-03-05"},
        {Day(2008, 4, 1), Day(2008, 3, 31), false, "2008-04-01", "2008-03-31"},
        {Day(2007, 12, 31), Day(2008, 1, 1), true, "2007-12-31", "2008-01-01"},
        {Day(2008, 1, 2), Day(2008, 1, 1), false, "2008-01-02", "2008-01-01"},
    };
    for (const Case& c : cases) {
        std::string text;
        // The flag picks which date's text is written (true for the start, false for the end), and
        // it is written whether or not the check passes.
        EXPECT_EQ(FormatAndCheckDates(c.start, c.end, true, text), c.ok) << c.startText;
        EXPECT_EQ(text, c.startText);
        EXPECT_EQ(FormatAndCheckDates(c.start, c.end, false, text), c.ok) << c.startText;
        EXPECT_EQ(text, c.endText);
    }
}

// ---- backup check -----------------------------------------------------------------

TEST(Backup, RequirementTable)
{
    // noBackupNeeded is set only when the value contains uppercase NO ("dNOd" yes, "no" no), and
    // days comes from the leading number ("7 days" gives 7, "" gives 0).
    struct Case {
        const char* value;
        bool none;
        int days;
    } cases[] = {
        {"NO", true, 0}, {"dNOd", true, 0}, {"no", false, 0}, {"7d", false, 7},
        {"7 days", false, 7}, {"30", false, 30}, {"", false, 0},
    };
    for (const Case& c : cases) {
        BackupRequirement r = ParseBackupRequirement(c.value);
        EXPECT_EQ(r.noBackupNeeded, c.none) << c.value;
        EXPECT_EQ(r.days, c.days) << c.value;
    }
}

// A name must start with a valid yyyymmdd date and is recent while today is at most days calendar
// days later: 20080301 plus 30 reaches 2008-03-31 but not 04-01.
TEST(Backup, BackupNameDayArithmeticTable)
{
    struct Case {
        const char* name;
        int days;
        SYSTEMTIME today;
        bool recent;
    } cases[] = {
        {"20080301_full", 30, Day(2008, 3, 31), true},
        {"20080301_full", 30, Day(2008, 4, 1), false},
        {"20080315", 0, Day(2008, 3, 15, 23), true},
        {"20080315", 0, Day(2008, 3, 16), false},
        {"20080228", 1, Day(2008, 2, 29), true},  // leap year
        {"20080228", 1, Day(2008, 3, 1), false},
        {"20071220", 14, Day(2008, 1, 3), true},  // across the year end
        {"20071220", 14, Day(2008, 1, 4), false},
        {"20080315", 10, Day(2008, 3, 1), true},  // dated in the future
        {"backup01", 3650, Day(2008, 3, 1), false},
        {"20081301", 3650, Day(2008, 3, 1), false},  // month 13
        {"2008", 30, Day(2008, 3, 1), false},
    };
    // The hour does not matter (23:00 on the same day still counts), and a date after today counts
    // as recent.
    for (const Case& c : cases)
        EXPECT_EQ(IsRecentBackupName(c.name, c.days, c.today), c.recent) << c.name << " + " << c.days;
}

TEST(Backup, LastQualifyingBackupIsPackedAndItsCopyRemoved)
{
    ScratchDir dir("backup");
    const std::string source = dir / "Reliqua";
    // With 30 days at 2008-03-20 both 2008 folders qualify and the 2007 one does not; the dated
    // .txt is a file, not a folder, so it is never a backup.
    for (const char* name : {"20080301_a", "20080310_b", "20070101_old"}) {
        MakeDirs(source + "\\" + name + "\\sub");
        WriteFileBytes(source + "\\" + name + "\\sub\\image.bin", std::string("backup ") + name);
    }
    WriteFileBytes(source + "\\20080311.txt", "a file, not a backup");
    MakeDirs(dir / "Data");
    const std::string prefix = dir / "Data\\Reliqua";

    // The last qualifying folder in listing order is the one packed.
    std::string last;
    // The test does not assume a listing order; it takes the last 2008 folder in ListFolder's
    // order, which is the one CheckRecentBackup must pack.
    for (const FolderEntry& entry : ListFolder(source))
        if (entry.isFolder && entry.name.rfind("2008", 0) == 0)
            last = entry.name;
    ASSERT_FALSE(last.empty());

    ASSERT_TRUE(CheckRecentBackup("30d", source, prefix, Day(2008, 3, 20)));
    // The archive is named by the prefix followed by the folder name and .zip.
    const std::string zip = prefix + last + ".zip";
    EXPECT_TRUE(PathExists(zip)) << zip;
    // The copy made at the prefix plus the folder name is deleted after packing.
    EXPECT_FALSE(PathExists(prefix + last)) << "the unpacked copy is removed";
    std::string listing;
    // Entry names inside the archive use forward slashes, hence "sub/image.bin".
    ASSERT_EQ(ZipCheck(zip, {"--line", "{i.filename}"}, &listing), 0) << listing;
    EXPECT_NE(listing.find("sub/image.bin"), std::string::npos) << listing;
    EXPECT_EQ(ReadFileBytes(source + "\\" + last + "\\sub\\image.bin"), "backup " + last) << "source untouched";
}

// A backup that cannot be packed is not in the report, so the check does not pass, and
// neither a partial archive nor the unpacked copy stays behind.
TEST(Backup, UnpackableBackupDoesNotCount)
{
    ScratchDir dir("backup_unpackable");
    MakeDirs(dir / "Reliqua\\20080310_b");
    WriteFileBytes(dir / "Reliqua\\20080310_b\\image.bin", "backup");
    MakeDirs(dir / "Data");
    const std::string prefix = dir / "Data\\Reliqua";
    // A folder at the archive's path makes writing the archive fail.
    MakeDirs(prefix + "20080310_b.zip");  // a folder where the archive would go
    EXPECT_FALSE(CheckRecentBackup("30d", dir / "Reliqua", prefix, Day(2008, 3, 20)));
    // Even after that failure the copied backup file must not remain.
    EXPECT_FALSE(PathExists(prefix + "20080310_b\\image.bin")) << "the unpacked copy is removed";
}

TEST(Backup, NoQualifyingBackupOrNoFolder)
{
    ScratchDir dir("backup_none");
    MakeDirs(dir / "Reliqua\\20070101_old");
    // Only a backup older than 30 days exists, so the check fails.
    EXPECT_FALSE(CheckRecentBackup("30d", dir / "Reliqua", dir / "Reliqua_", Day(2008, 3, 20)));
    // An empty requirement still needs a backup, and a missing folder has none.
    EXPECT_FALSE(CheckRecentBackup("", dir / "Missing", dir / "x", Day(2008, 3, 20)));
    // "NO" passes without the source folder being looked at.
    EXPECT_TRUE(CheckRecentBackup("NO", dir / "Missing", dir / "x", Day(2008, 3, 20)));
}

// ---- identification (no registry) --------------------------------------------------

TEST(Identification, SystemInfoPathFromPathVariableTable)
{
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"c:\\windows;c:\\program files\\kestrin\\bin", "c:\\program files\\Kestrin\\Logs\\SystemInfo.xml"},
        {"C:\\Tools\\Kestrin", "c:\\tools\\Kestrin\\Logs\\SystemInfo.xml"},
        {"c:\\a;D:\\X\\KESTRIN\\bin;c:\\kestrin2", "d:\\x\\Kestrin\\Logs\\SystemInfo.xml"},
        {"kestrin\\bin;c:\\windows", ""},
        {"c:\\windows;c:\\system", ""},
    };
    // The identification side uses the same rule as the workstation locator: the first matching
    // entry wins, and an entry with nothing before the name gives "".
    for (const Case& c : cases)
        EXPECT_EQ(SystemInfoPathFromPathVariable(c.path), c.expected) << c.path;
}

TEST(Identification, SerialNumberFromSystemInfoFiles)
{
    struct Case {
        const char* fixture;
        std::string expected;
    } cases[] = {
        {"SystemInfo.xml", "AL800-4711"},
        {"SystemInfo_NoAnchor.xml", "90521QVT"},
        {"SystemInfo_NoDetected.xml", "90521QVT"},
        {"SystemInfo_Multiline.xml", "\r\n  AL800-0815 \r\n"},
    };
    for (const Case& c : cases) {
        std::string value;
        // Each fixture gives the serial through a different route: without the anchor or the
        // detected part a fallback value is found, and the multiline case shows the value returned
        // raw, with its line breaks and spaces.
        EXPECT_TRUE(ExtractTaggedValue(SourcePath(std::string("tests\\fixtures\\corvida\\") + c.fixture),
                                       kSerialAnchor, kSerialTag, value))
            << c.fixture;
        EXPECT_EQ(value, c.expected) << c.fixture;
    }
    std::string untouched = "keep";
    // A missing file returns false and leaves value unchanged.
    EXPECT_FALSE(ExtractTaggedValue(".\\no-such-file.xml", kSerialAnchor, kSerialTag, untouched));
    EXPECT_EQ(untouched, "keep");
}

TEST(Identification, FindSystemInfoFileFollowsThePathVariable)
{
    ScratchDir dir("platform_path");
    MakeDirs(dir / "Kestrin\\Logs");
    WriteFileBytes(dir / "Kestrin\\Logs\\SystemInfo.xml", "<x/>");
    char saved[8192] = {};
    // The process Path is saved so it can be restored at the end, because the test rewrites it.
    GetEnvironmentVariableA("Path", saved, sizeof(saved));

    std::string path;
    SetEnvironmentVariableA("Path", ("c:\\windows;" + dir.Path() + "\\Kestrin\\bin").c_str());
    // FindSystemInfoFile derives the path from Path and reports true only when that file exists.
    EXPECT_TRUE(FindSystemInfoFile(path));
    // Both sides are lowercased because the locator lowercases the folder part.
    EXPECT_EQ(ToLower(path), ToLower(dir / "Kestrin\\Logs\\SystemInfo.xml"));

    SetEnvironmentVariableA("Path", ("c:\\windows;" + dir.Path() + "\\Other\\kestrin").c_str());
    // This entry yields a path where no file exists, so the lookup fails.
    EXPECT_FALSE(FindSystemInfoFile(path)) << "no file at the path produced";
    SetEnvironmentVariableA("Path", ("c:\\x;" + std::string(2100, 'p') + ";" + dir.Path() + "\\Kestrin").c_str());
    // A 2100-character entry placed before the matching one makes the lookup fail even though the
    // file is there.
    EXPECT_FALSE(FindSystemInfoFile(path)) << "an over-long Path has no service platform entry";
    // The saved Path is put back so later tests in the process see the original.
    SetEnvironmentVariableA("Path", saved);
}

TEST(Identification, TypedSerialNumbers)
{
    // "user^" is matched case-sensitively and anywhere in the text, as "12user^" shows.
    EXPECT_TRUE(IsTypedSerial("user^4711"));
    EXPECT_TRUE(IsTypedSerial("12user^"));
    EXPECT_FALSE(IsTypedSerial("USER^4711"));
    EXPECT_EQ(StripTypedSerialPrefix("user^4711"), "4711");
    // Every "user^" is stripped, so two in a row leave an empty string.
    EXPECT_EQ(StripTypedSerialPrefix("user^user^"), "");
}

// For reading, the "Registry:" prefix, a long or short root, or no root at all is removed; the
// last part becomes the value and the rest becomes the key.
TEST(Identification, RegistryReferenceForms)
{
    struct Case {
        const char* reference;
        bool forWriting;
        const char* key;
        const char* value;
    } cases[] = {
        {"Registry:HKLM\\SOFTWARE\\Site\\Serial", false, "SOFTWARE\\Site", "Serial"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Site\\Serial", false, "SOFTWARE\\Site", "Serial"},
        {"HKLM\\SOFTWARE\\Site\\Serial", false, "SOFTWARE\\Site", "Serial"},
        {"SOFTWARE\\Site\\Serial", false, "SOFTWARE\\Site", "Serial"},
        {"HKLM\\SOFTWARE\\Site\\Serial", true, "SOFTWARE\\Site", "Serial"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Site\\Serial", true, "SOFTWARE\\Site", "Serial"},
        {"Registry:HKLM\\SOFTWARE\\Site\\Serial", true, "Registry:HKLM\\SOFTWARE\\Site", "Serial"},
    };
    for (const Case& c : cases) {
        std::string key, value;
        ASSERT_TRUE(ParseRegistryReference(c.reference, c.forWriting, key, value)) << c.reference;
        EXPECT_EQ(key, c.key) << c.reference;
        EXPECT_EQ(value, c.value) << c.reference;
    }
    std::string key, value;
    // Text without a backslash has no key and value to split, so parsing fails.
    EXPECT_FALSE(ParseRegistryReference("NoBackslash", false, key, value));
}

}  // namespace
