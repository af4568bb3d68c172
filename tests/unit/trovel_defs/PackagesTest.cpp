// Package files, selection lists and the preparation of the current package files.
#include <windows.h>

#include <set>

#include "DefsTestSupport.h"
#include "FileTree.h"

namespace {

// The exact text of the one question asked when shipped definitions are newer than the installed
// ones; the tests compare it character for character, so a change in wording has to be made here
// as well.
const char kUpdateQuestion[] = "Trovel definition files have changed.\n Do you want to use the updates?";

// Each test starts from the base fixture with an empty Current folder as the definitions folder.
// The folder is given as a relative path with a trailing backslash, so it resolves against the
// working directory.
class PackagesTest : public DefsTest {
protected:
    void SetUp() override
    {
        DefsTest::SetUp();
        UseFixture("base");
        CreateDirectoryA(Path("Current").c_str(), nullptr);
        defs.m_strDefDir = ".\\Current\\";
    }
    // The names of the current package files in the definitions folder.
    std::set<std::string> CurrentPackages()
    {
        std::string list;
        // CountPackages returns the count and fills list with the names, each followed by a comma,
        // for example "Logs,Setup,".
        defs.CountPackages(list);
        std::set<std::string> names;
        std::string name;
        // FieldOf puts field n into name and returns it. The trailing comma makes the field after
        // the last name empty, which ends the loop: "Logs,Setup," yields Logs at 0 and Setup at 1,
        // and stops at 2. A set is used because the listing order is not fixed.
        for (int n = 0; !defs.FieldOf(list, n, name, ',').empty(); ++n)
            names.insert(name);
        return names;
    }
    // Reads the version key of the Package Version section, which is the value the update checks
    // compare between copies.
    std::string Version(const std::string& file) { return Ini(file, "Package Version", "version"); }
};

TEST_F(PackagesTest, CurrentPackageFilesAreCountedByName)
{
    // Only names of the form Current_Package_<name>.ini count, in any letter case, so Logs and
    // Setup are counted. An installed copy (package_), a name without the underscore, a .txt file
    // and the configuration copy are not.
    for (const char* name : {"CURRENT_PACKAGE_Logs.INI", "Current_Package_Setup.ini", "package_Other.ini",
                             "current_packageX.ini", "Current_Package_Notes.txt", "Current_Trovel.ini"})
        Write(std::string("Current\\") + name, "[Package Version]\r\n");
    // A folder whose name matches the pattern must not be counted either.
    CreateDirectoryA(Path("Current\\Current_Package_Folder.ini").c_str(), nullptr);
    std::string list;
    EXPECT_EQ(defs.CountPackages(list), 2);
    EXPECT_TRUE(list == "Logs,Setup," || list == "Setup,Logs,") << list;
}

TEST_F(PackagesTest, EntriesEndAtTheFirstGap)
{
    const std::string file = Path("Packages\\package_Logs.ini");
    TrovelFilesEntry files;
    // Joining the four fields with '|' lets one comparison check all of them and shows which one
    // differs.
    const auto fields = [&] {
        return files.filenum + "|" + files.recursive + "|" + files.directory + "|" + files.format;
    };
    ASSERT_EQ(defs.ReadFileEntry(0, file, files), 1);
    EXPECT_EQ(fields(), "3|1|C:\\Logs\\|*.log");
    ASSERT_EQ(defs.ReadFileEntry(1, file, files), 1);
    EXPECT_EQ(fields(), "10|0|%TEMP%\\Trace\\|trace*.txt");
    // Index 2 is the first missing entry. A miss returns 0 and empties all four fields rather than
    // leaving entry 1's values behind.
    EXPECT_EQ(defs.ReadFileEntry(2, file, files), 0);
    EXPECT_EQ(fields(), "|||");

    std::string entry;

    // Registry entries are numbered and end the same way, with one key path per entry.
    ASSERT_EQ(defs.ReadRegistryEntry(0, file, entry), 1);
    EXPECT_EQ(entry, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Dastrel\\Kestrin");
    ASSERT_EQ(defs.ReadRegistryEntry(1, file, entry), 1);
    EXPECT_EQ(defs.ReadRegistryEntry(2, file, entry), 0);
    // A package file that does not exist reads as having no entries.
    EXPECT_EQ(defs.ReadFileEntry(0, Path("Packages\\package_None.ini"), files), 0);
}

TEST_F(PackagesTest, SelectionNamesInIndexOrder)
{
    const std::string file = Path("Devices\\Aldera800.ini");
    std::string list, name;
    int count = 0;
    // SelectionList gives the SELECT PACKAGE names in index order, each followed by a comma and
    // with any folder prefix kept, together with their count.
    defs.SelectionList(file, list, count);
    EXPECT_EQ(list, "Packages\\Logs,Packages\\Traces,");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(defs.SelectedPackage(1, file, name), 1);
    EXPECT_EQ(name, "Packages\\Traces");
    EXPECT_EQ(defs.SelectedPackage(2, file, name), 0);
    // Includes come from their own numbered list, and this device has exactly one.
    EXPECT_EQ(defs.IncludedPackage(0, file, name), 1);
    EXPECT_EQ(name, "Packages\\Extra");
    EXPECT_EQ(defs.IncludedPackage(1, file, name), 0);
    // A missing device file gives an empty list and a count of 0, not an error.
    defs.SelectionList(Path("Devices\\None.ini"), list, count);
    EXPECT_EQ(list, "");
    EXPECT_EQ(count, 0);
}

TEST_F(PackagesTest, ClearSelectionCutsTheSelectionAndWhatFollows)
{
    Write("Current\\Current_Trovel.ini", "\r\n[CONFIGURATION]\r\nRegion=North\r\n\r\n[SELECT PACKAGE]\r\n0)Name=Logs\r\n"
                                         "\r\n[INCLUDE PACKAGE]\r\n0)Name=Packages\\Extra\r\n");
    defs.ClearSelection();
    // The expected bytes pin the rewrite exactly: the leading blank line is gone, the
    // configuration part ends in "\n\n", and the include section after the selection is cut too.
    EXPECT_EQ(Read("Current\\Current_Trovel.ini"), "[CONFIGURATION]\r\nRegion=North\n\n");
    std::string name;
    EXPECT_EQ(defs.SelectedPackage(0, defs.CurrentConfigFile(), name), 0);

    // A file without a SELECT PACKAGE section must come back byte for byte.
    const std::string without = "[CONFIGURATION]\r\nRegion=North\r\n";
    Write("Current\\Current_Trovel.ini", without);
    defs.ClearSelection();
    EXPECT_EQ(Read("Current\\Current_Trovel.ini"), without);
}

TEST_F(PackagesTest, KeepCurrentPackagesKeepsOnlySelectedNames)
{
    for (const char* name : {"Logs", "Setup", "Traces", "MyLogs"})
        Write(std::string("Current\\Current_Package_") + name + ".ini", "[Package Version]\r\n");
    // Names are compared after the last backslash, so "Packages\\Logs" keeps Logs, while Traces
    // and MyLogs are deleted.
    defs.KeepCurrentPackages("Packages\\Logs,Setup,");
    EXPECT_EQ(CurrentPackages(), (std::set<std::string>{"Logs", "Setup"}));
    // A name is kept for a whole selected name only, not for a longer one ending in it.
    Write("Current\\Current_Package_MyLogs.ini", "[Package Version]\r\n");
    // The lowercase "setup" still keeps Setup, so the match ignores case. Logs goes because only
    // MyLogs is selected.
    defs.KeepCurrentPackages("Packages\\MyLogs,setup,");
    EXPECT_EQ(CurrentPackages(), (std::set<std::string>{"MyLogs", "Setup"}));
    // Removes every current package file, whatever the selection.
    defs.DeleteCurrentPackages();
    EXPECT_TRUE(CurrentPackages().empty());
}

TEST_F(PackagesTest, RefreshMakesTheCurrentCopiesFromTheInstalledOnes)
{
    // The installed copies are Trovel.ini and package_<name>.ini. The refresh turns them into
    // Current_Trovel.ini and Current_Package_<name>.ini.
    CopyFileA(Path("Devices\\Aldera400.ini").c_str(), Path("Current\\Trovel.ini").c_str(), FALSE);
    for (const char* name : {"Logs", "Setup", "Other"})
        Write(std::string("Current\\package_") + name + ".ini", std::string("[Package Version]\r\nversion=7\r\n"));
    defs.RefreshCurrent("");
    EXPECT_EQ(Ini("Current\\Current_Trovel.ini", "SELECT PACKAGE", "0)Name"), "Logs");
    EXPECT_EQ(Ini("Current\\Current_Trovel.ini", "SELECT PACKAGE", "1)Name"), "Setup");
    EXPECT_EQ(Ini("Current\\Current_Trovel.ini", "CONFIGURATION", "Region"), "Fixture400");
    // Other is installed but not selected, so no current copy is made for it. The copies carry the
    // installed version 7.
    EXPECT_EQ(CurrentPackages(), (std::set<std::string>{"Logs", "Setup"}));
    EXPECT_EQ(Version("Current\\Current_Package_Logs.ini"), "7");
}

// A device configuration installed as both copies, with no package files yet.
class PreparedDevice : public PackagesTest {
protected:
    void Install(const std::string& device)
    {
        // The installed and the current configuration both start as the same device file. An
        // ASSERT inside a helper only leaves the helper, so the calling test goes on after a
        // failed copy.
        for (const char* copy : {"Current\\Trovel.ini", "Current\\Current_Trovel.ini"})
            ASSERT_TRUE(CopyFileA(Path("Devices\\" + device).c_str(), Path(copy).c_str(), FALSE));
    }
};

TEST_F(PreparedDevice, NewInstallationCopiesEverySelectedAndIncludedPackage)
{
    Install("Aldera800.ini");
    std::string result;
    // Each selected package and each package named through an include gets an installed copy
    // (package_) and a current copy. Dumps is named only by an include, and Include_Deep is copied
    // although the device lists only Extra, so includes are followed through other includes.
    ASSERT_EQ(defs.PrepareDefinitions(".\\", result, 1, 1), 1);
    EXPECT_TRUE(asked.empty());  // asked quietly
    EXPECT_EQ(CurrentPackages(), (std::set<std::string>{"Logs", "Traces", "Dumps"}));
    for (const char* file : {"package_Logs.ini", "package_Traces.ini", "package_Dumps.ini", "Include_Extra.ini",
                             "Include_Deep.ini"})
        EXPECT_TRUE(Exists(std::string("Current\\") + file)) << file;
    EXPECT_EQ(Version("Current\\Current_Package_Logs.ini"), "2");
    // The selection now names the packages of the includes too, and no include.
    EXPECT_EQ(Ini("Current\\Current_Trovel.ini", "SELECT PACKAGE", "0)Name"), "Packages\\Logs");
    EXPECT_EQ(Ini("Current\\Current_Trovel.ini", "SELECT PACKAGE", "1)Name"), "Packages\\Traces");
    EXPECT_EQ(Ini("Current\\Current_Trovel.ini", "SELECT PACKAGE", "2)Name"), "Packages\\Dumps");
    // Index 3 is empty, so the selection holds exactly three names.
    EXPECT_EQ(Ini("Current\\Current_Trovel.ini", "SELECT PACKAGE", "3)Name"), "");
    // The configuration section survives the rewrite of the selection.
    EXPECT_EQ(Ini("Current\\Current_Trovel.ini", "CONFIGURATION", "User Defined"), "A800-01");
}

TEST_F(PreparedDevice, UnattendedRunsNeverAskNorCopy)
{
    Install("Aldera800.ini");
    defs.m_bUnattended = 1;
    std::string result;
    // With m_bUnattended set and both flags 0, the call still returns 1 but asks nothing, copies
    // no package and leaves result empty.
    ASSERT_EQ(defs.PrepareDefinitions(".\\", result, 0, 0), 1);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(CurrentPackages().empty());
    EXPECT_EQ(result, "");
}

class InstalledDevice : public PackagesTest {
protected:
    void SetUp() override
    {
        PackagesTest::SetUp();
        // Lays the installed fixture over the base one, giving a Current folder that already holds
        // configuration and package copies.
        UseFixture("installed");
    }
    // A fresh copy of the installed definitions folder.
    void Reinstall()
    {
        // Deletes the whole Current folder before the fixture is laid down again, so that files
        // copied by an earlier case cannot leak into the next.
        ASSERT_TRUE(DeleteFolder(Path("Current"), false));
        UseFixture("installed");
    }
};

TEST_F(InstalledDevice, NewerShippedPackagesOrIncludesAreOffered)
{
    struct Case {
        const char* what;
        const char* installedDeep;  // version of Current\Include_Deep.ini
        const char* shippedLogs;    // version of Packages\package_Logs.ini
        int answer;
        bool asked;
        const char* logsVersion;    // of the current Logs package afterwards
    } cases[] = {
        {"newer package taken", "1", "2", IDYES, true, "2"},
        {"newer package declined", "1", "2", IDNO, true, "1"},
        {"newer nested include taken", "0", "1", IDYES, true, "1"},
        {"nothing newer", "1", "1", IDYES, false, "1"},
    };
    // In the first two cases, a shipped Logs at 2 against an installed 1 brings the question;
    // IDYES takes version 2 and IDNO keeps 1. With Logs equal, an installed Include_Deep at 0
    // still brings the question, so a newer nested include counts. When nothing is newer, nothing
    // is asked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reinstall();
        SetIni("Current\\Include_Deep.ini", "Include Version", "version", c.installedDeep);
        SetIni("Packages\\package_Logs.ini", "Package Version", "version", c.shippedLogs);
        // A shipped directory value distinct from the installed "C:\Old\" shows afterwards which
        // copy the current Logs file came from.
        SetIni("Packages\\package_Logs.ini", "FILES", "0)Directory", "C:\\Shipped\\");
        asked.clear();
        answer = c.answer;
        std::string result;
        ASSERT_EQ(defs.PrepareDefinitions(".\\", result, 0, 0), 1);
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(asked[0].text, kUpdateQuestion);
            // 0x34 is MB_YESNO with MB_ICONEXCLAMATION, and confirm 1 marks the question as a
            // confirmation.
            EXPECT_EQ(asked[0].type, 0x34u);
            EXPECT_EQ(asked[0].confirm, 1);
        }
        EXPECT_EQ(Version("Current\\Current_Package_Logs.ini"), c.logsVersion);
        // An accepted update replaces all current package files, not only the newer one. Dumps,
        // which is absent from the installed folder, appears, and Logs takes the shipped
        // directory. A declined or unasked case leaves both as installed.
        const bool copied = c.asked && c.answer == IDYES;
        EXPECT_EQ(Exists("Current\\Current_Package_Dumps.ini"), copied);
        EXPECT_EQ(Ini("Current\\Current_Package_Logs.ini", "FILES", "0)Directory"),
                  copied ? "C:\\Shipped\\" : "C:\\Old\\");
    }
}

TEST_F(InstalledDevice, DeclinedDeviceUpdateStopsPackageUpdates)
{
    // With m_nDeviceChanged set, no package question is asked and the installed Logs version 1
    // stays.
    defs.m_nDeviceChanged = true;
    std::string result;
    ASSERT_EQ(defs.PrepareDefinitions(".\\", result, 0, 0), 1);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Version("Current\\Current_Package_Logs.ini"), "1");
}

TEST_F(InstalledDevice, MissingPackageQuestion)
{
    struct Case {
        int answer;
        int code;
    } cases[] = {{IDYES, 1}, {IDNO, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Reinstall();
        // Adds a selected package that has no shipped file.
        SetIni("Current\\Trovel.ini", "SELECT PACKAGE", "2)Name", "Packages\\Ghost");
        asked.clear();
        answers = {IDYES, c.answer};  // the updates, then the missing package
        std::string result;
        // IDYES goes on and returns 1, while IDNO returns 11. The message is written to result in
        // both cases.
        EXPECT_EQ(defs.PrepareDefinitions(".\\", result, 0, 0), c.code);
        EXPECT_EQ(result, "Package 'Packages\\Ghost' is missing. Do you want to continue?");
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].text, result);
        // 0x44 is MB_YESNO with MB_ICONINFORMATION.
        EXPECT_EQ(asked[1].type, 0x44u);
        EXPECT_EQ(asked[1].confirm, 1);
        const bool kept = c.code == 1;
        // Declining removes both configuration copies and every current package file. Going on
        // keeps them, and the missing name stays in the selection.
        EXPECT_EQ(Exists("Current\\Trovel.ini"), kept);
        EXPECT_EQ(Exists("Current\\Current_Trovel.ini"), kept);
        EXPECT_EQ(CurrentPackages().empty(), !kept);
        if (kept) {
            EXPECT_EQ(Ini("Current\\Current_Trovel.ini", "SELECT PACKAGE", "2)Name"), "Packages\\Ghost");
        }
    }
}

}  // namespace
