/*
 * Checks how the gatherer turns placeholders in the directory field of an entry into folders on
 * this workstation. The fixture builds a source folder holding probe.txt and a collect folder. Its
 * Gathers helper runs one entry through GatherEntry and reports whether the probe was gathered
 * with its content intact. Environment placeholders are checked against TEMP, SYSTEMDRIVE and the
 * current folder. Service-platform placeholders are checked against a registry key that the
 * fixture deletes before and after each test, so every test starts without it.
 */
#include "EngineTestSupport.h"
#include "FileTree.h"
#include "TestSupport.h"
#include "Text.h"
#include "WidePath.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine_test;

namespace {

// Registry key under HKEY_LOCAL_MACHINE that holds the service-platform folders; tests create it
// through SetKestrinValue.
const char kKestrinKey[] = "SOFTWARE\\Dastrel\\Kestrin";

// Resolves "0,0,<directory>,probe.txt" and tells whether probe.txt was gathered.
class PathVariablesTest : public ::testing::Test {
protected:
    PathVariablesTest() : m_source("eng-pv"), m_collect("eng-pv-out"), m_run(std::make_unique<Gathering>())
    {
        MakeFile(m_source / "probe.txt", "probe");
        m_run->plan.m_strCollectDir = m_collect.Path();
        m_run->gatherer.m_strPackageName = "Pkg";
        m_run->plan.m_strStamp = StampAt(0);
        // Deleting the key here means the first checks of each test see it missing, whatever an
        // earlier run left behind.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKestrinKey);
    }
    ~PathVariablesTest() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKestrinKey); }

    bool Gathers(const std::string& entry)
    {
        // Cleared so that a probe gathered by an earlier entry cannot make this entry pass.
        m_run->gatherer.m_gathered.clear();
        m_run->gatherer.GatherEntry(EntryOf(entry));
        // Only an item packed as Pkg\probe.txt whose source still reads "probe" counts; any other
        // gathered item is ignored.
        for (const GatheredItem& item : m_run->gatherer.m_gathered)
            if (item.entry == L"Pkg\\probe.txt")
                return testing_support::ReadFileBytes(WideToUtf8(ShortForm(item.source))) == "probe";
        return false;
    }

    static void SetKestrinValue(const char* name, const std::string& value)
    {
        HKEY key;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKestrinKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size counts the terminating NUL of the string as part of the REG_SZ data.
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
        RegCloseKey(key);
    }

    TempTree m_source, m_collect;
    std::unique_ptr<Gathering> m_run;
};

TEST_F(PathVariablesTest, PlaceholdersResolveToThisWorkstation)
{
    testing_support::ScratchDir underCurrent("pv-cwd");
    MakeFile(underCurrent / "probe.txt", "probe");
    // The source path without its drive, so that %SYSTEMDRIVE% followed by it names the same
    // folder.
    const std::string driveRelative = DriveRelative(m_source.Path());
    struct Case {
        std::string entry;
        bool gathered;
    } const cases[] = {
        {"0,0,%TEMP%\\eng-pv,probe.txt", true},
        {"0,0,%SYSTEMDRIVE%\\" + driveRelative + ",probe.txt", true},
        {"0,0,%CURRENTDIR%\\scratch\\pv-cwd\\,probe.txt", true},
        {" 0 , 1 , %TEMP%\\eng-pv , probe.txt ", true},
        {"0,0,%temp%\\eng-pv,probe.txt", false},  // placeholders are case-sensitive
        {"0,0,%TEMP%\\elsewhere,probe.txt", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Gathers(c.entry), c.gathered) << c.entry;
    // Resolving the entries also keeps TEMP's value on the gatherer.
    EXPECT_EQ(m_run->gatherer.m_strTempDir, EnvironmentValue("TEMP"));
}

TEST_F(PathVariablesTest, ServicePlatformFoldersComeFromTheRegistryOnce)
{
    // Without the key, an entry naming the service platform is dropped.
    EXPECT_FALSE(Gathers("0,0,%SHOST%,probe.txt"));
    // Loading the paths directly also fails and leaves the kept folder empty.
    EXPECT_FALSE(m_run->gatherer.LoadServicePlatformPaths());
    EXPECT_EQ(m_run->gatherer.m_strServiceHostDir, "");

    // With it, the value is read for the first entry that needs it and then kept.
    SetKestrinValue("ServiceHostInstallDir", m_source.Path());
    EXPECT_TRUE(Gathers("0,0,%SHOST%,probe.txt"));
    // The changed value is not read again: the next entry, with a trailing backslash, still
    // resolves to the source folder.
    SetKestrinValue("ServiceHostInstallDir", "C:\\moved");
    EXPECT_TRUE(Gathers("0,0,%SHOST%\\,probe.txt"));
    EXPECT_EQ(m_run->gatherer.m_strServiceHostDir, m_source.Path());

    // A missing value is an empty folder: the rest of the path still counts.
    EXPECT_TRUE(Gathers("0,0,%KESTRINCLIENT%%SYSTEMDRIVE%\\" + DriveRelative(m_source.Path()) + ",probe.txt"));
    EXPECT_EQ(m_run->gatherer.m_strServiceClientDir, "");
}

TEST(PathVariablesEnvironment, SystemDriveIsCutBeforeItsBackslash)
{
    // Saved so that the variable can be restored after the cases change it.
    const std::string saved = EnvironmentValue("SYSTEMDRIVE");
    struct Case {
        const char* value;  // nullptr: not set
        const char* drive;
    } const cases[] = {{"C:", "C:"}, {"C:\\", "C:"}, {"D:\\sub\\", "D:"}, {"\\\\server", "\\\\server"}, {nullptr, ""}};
    for (const Case& c : cases) {
        // A null value removes the variable, which is what the last case needs.
        SetEnvironmentVariableA("SYSTEMDRIVE", c.value);
        // A fresh gatherer for each case, so each one reads the variable anew.
        auto run = std::make_unique<Gathering>();
        EXPECT_TRUE(run->gatherer.LoadEnvironmentPaths());
        EXPECT_EQ(run->gatherer.m_strSystemDrive, c.drive) << (c.value ? c.value : "(unset)");
    }
    SetEnvironmentVariableA("SYSTEMDRIVE", saved.c_str());
}

}  // namespace
