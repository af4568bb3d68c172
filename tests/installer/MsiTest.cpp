// The MSI set-up, run by the Windows Installer (msiexec) in this prefix as a site's
// deployment runs it: silently with the site's properties. It must leave the workstation
// as the NSIS installer does, upgrade an older version, refuse a newer one and site values
// that do not fit, and its removal must leave nothing behind.
#include "InstallerSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <msi.h>

#include <map>
#include <string>
#include <vector>

using namespace testing_support;
using namespace installer_support;

namespace {

// InstalledPackages finds products by this upgrade code, and the tests expect the lower, current
// and higher packages all to be found through it.
const char* const kUpgradeCode = "{3D5E8A41-6C27-4F0B-9E13-7A2B4C6D8E90}";
const char* const kSetUpLog = "C:\\ProgramData\\Velmora\\Corvida-Setup.log";
// Verbose log of the most recent msiexec run, which MsiLog reads back.
const char* const kMsiLog = "C:\\users\\Public\\corvida-msi.log";

// Runs msiexec silently (/qn) with a verbose log and returns its exit code, which the tests
// compare with 0 or ERROR_INSTALL_FAILURE. Properties are appended unquoted, so a caller quotes
// any value that holds a space, as in "\"PRODUCT=...\"".
int Msiexec(const std::string& action, const char* package, const std::string& properties = "")
{
    // Deleting the old log first keeps a failed run from showing an earlier run's lines. The
    // result is ignored, so a missing file is fine.
    DeleteFileA(kMsiLog);
    return RunProgramDetached("msiexec " + action + " \"" + package + "\" /qn /l*v \"" + kMsiLog + "\" " + properties);
}

std::string MsiLog()
{
    // The whole log; tests search it with find and print at most its first 4000 characters on
    // failure.
    return ReadFileBytes(kMsiLog);
}

// Product codes and versions of the installed packages of this set-up.
std::map<std::string, std::string> InstalledPackages()
{
    // Keyed by product code, so each related product appears once, with its version string as the
    // value.
    std::map<std::string, std::string> found;
    // A braced product code is 38 characters, and the terminator needs one more.
    char product[39] = {};
    // Counts the index up from 0 until the enumeration stops returning ERROR_SUCCESS.
    for (DWORD i = 0; MsiEnumRelatedProductsA(kUpgradeCode, 0, i, product) == ERROR_SUCCESS; ++i) {
        char version[64] = {};
        // In/out argument: the buffer size goes in. The buffer is zeroed first, so a failed query
        // still records the product, with an empty version.
        DWORD size = sizeof version;
        MsiGetProductInfoA(product, INSTALLPROPERTY_VERSIONSTRING, version, &size);
        found[product] = version;
    }
    return found;
}

void RemoveInstalledPackages()
{
    // Removes each related product with REMOVEDATA=1, so data a plain removal keeps also goes.
    // Exit codes are not checked.
    for (const auto& package : InstalledPackages())
        RunProgramDetached("msiexec /x " + package.first + " /qn REMOVEDATA=1");
}

// Every file below `folder`, by its path relative to it, with its bytes.
void CollectFiles(const std::string& folder, std::map<std::string, std::string>& files)
{
    // Entries ending in a backslash are folders and are skipped, so empty folders never count and
    // only files are compared.
    for (const std::string& path : ListTree(folder))
        if (path.back() != '\\')
            files[path] = ReadFileBytes(folder + "\\" + path);
}

// What a set-up left on the workstation, to compare one installer's with the other's.
struct WorkstationState {
    std::map<std::string, std::string> files;   // in the program folder
    std::map<std::string, std::string> values;  // of the program's registry key
    // One entry per place in kShortcuts, in that order. A missing link gives "(missing) <path>",
    // so both installers' lists still compare item by item.
    std::vector<std::string> shortcuts;         // target | working folder | arguments
    // Whether the reminder task's file exists.
    bool task = false;
};

WorkstationState State()
{
    WorkstationState state;
    CollectFiles(kInstallDir, state.files);
    // An absent value becomes "(missing)", so a value one installer writes and the other omits
    // shows up as a difference.
    for (const char* name : {"Product", "Reminder at Startup", "Reminder by Scheduler", "First Launch Flag"})
        state.values[name] = RegString(kStateKey, name).value_or("(missing)");
    for (const ShortcutPlace& place : kShortcuts) {
        const Shortcut link = ReadShortcut(ShortcutPath(place));
        // The Windows Installer gives a working folder with a final backslash.
        std::string folder = link.folder;
        // Size above 3 keeps a drive root such as "C:\" whole; "C:\Dir\" becomes "C:\Dir" to match
        // the NSIS installer's links.
        if (folder.size() > 3 && folder.back() == '\\')
            folder.pop_back();
        state.shortcuts.push_back(link.loaded ? link.target + " | " + folder + " | " + link.arguments
                                              : "(missing) " + ShortcutPath(place));
    }
    state.task = PathExists(TaskFile());
    return state;
}

// The map's keys in sorted order, so two file sets compare as name lists and a failure prints
// which names differ.
std::vector<std::string> Names(const std::map<std::string, std::string>& files)
{
    std::vector<std::string> names;
    for (const auto& file : files)
        names.push_back(file.first);
    return names;
}

// Removes any installed package before and after each test, so one test's install cannot leak into
// the next.
class MsiTest : public WorkstationSetUpTest {
protected:
    void SetUp() override
    {
        // Removal runs before the base set-up, so the base starts from a workstation without this
        // package.
        RemoveInstalledPackages();
        WorkstationSetUpTest::SetUp();
    }
    void TearDown() override
    {
        // Removal comes first, so the base teardown sees the workstation without the package.
        RemoveInstalledPackages();
        WorkstationSetUpTest::TearDown();
    }
};

TEST_F(MsiTest, SilentInstallWithPropertiesEqualsTheNsisInstallersAndRemovalLeavesNothing)
{
    // Remembered so that the vendor key's removal is checked only when this test's installs
    // created it; otherwise something else may still use the key.
    const bool vendorKeyBefore = KeyExists("SOFTWARE\\Velmora");
    ScratchDir site("msi-site");
    WriteFileBytes(site / "site.ini", "[Tessaro 400]\r\nPackageName=Plates\r\nFTP Path=127.0.0.9\\in\r\n");
    WriteFileBytes(site / "plates.ini",
                   "[Package Version]\r\nversion=3\r\n\r\n[FILES]\r\n0)Filenum=1\r\n0)Recursive=0\r\n"
                   "0)Directory=%CURRENTDIR%\\Data\r\n0)FileFormat=Corvidadata.ini\r\n");
    // The same site values in both syntaxes: NSIS switches and MSI public properties, each quoted
    // where it holds a space.
    const std::string nsisOptions =
        "\"/PRODUCT=Tessaro 400\" /CONFIG=" + site / "site.ini" + " /PACKAGE=" + site / "plates.ini";
    const std::string properties =
        "\"PRODUCT=Tessaro 400\" \"CONFIG=" + site / "site.ini" + "\" \"PACKAGE=" + site / "plates.ini" + "\"";

    ASSERT_EQ(0, RunInstaller(nsisOptions));
    // Not const, because the NSIS-only uninstaller files are erased from it next.
    WorkstationState nsis = State();
    // The NSIS installer's own uninstaller is the one file the MSI has no use for.
    for (const char* own : {"Uninstall.exe", "Uninstall-Corvida.dat"})
        EXPECT_EQ(1u, nsis.files.erase(own)) << own;
    // The NSIS install must be gone completely before the MSI install; otherwise its leftovers
    // would count as the MSI's files.
    ASSERT_EQ(0, RunUninstaller("/REMOVEDATA"));
    ASSERT_EQ("", LeftOverItems());

    ASSERT_EQ(0, Msiexec("/i", MSI_PACKAGE, properties)) << MsiLog();
    const WorkstationState msi = State();
    // Names are compared first so that missing or extra files are reported; then each file's bytes
    // are compared.
    EXPECT_EQ(Names(nsis.files), Names(msi.files));
    for (const auto& file : nsis.files) {
        const auto same = msi.files.find(file.first);
        EXPECT_TRUE(same != msi.files.end() && same->second == file.second)
            << file.first << " differs from the NSIS installer's";
    }
    // The package file lands under Current, named "Package_" plus the PackageName from site.ini
    // ("Plates").
    EXPECT_EQ(ReadFileBytes(site / "plates.ini"), msi.files.at("Current\\Package_Plates.ini"));
    EXPECT_EQ(nsis.values, msi.values);
    EXPECT_EQ("Tessaro 400", msi.values.at("Product"));
    EXPECT_EQ(nsis.shortcuts, msi.shortcuts);
    EXPECT_TRUE(msi.task) << "the reminder task";
    // Exactly one related product is registered after the install.
    ASSERT_EQ(1u, InstalledPackages().size());

    ASSERT_EQ(0, Msiexec("/x", MSI_PACKAGE)) << MsiLog();
    EXPECT_EQ("", LeftOverItems());
    EXPECT_FALSE(PathExists("C:\\Velmora"));
    EXPECT_TRUE(InstalledPackages().empty());
    if (!vendorKeyBefore) {
        EXPECT_FALSE(KeyExists("SOFTWARE\\Velmora")) << "the vendor key goes when nothing else uses it";
    }
}

// The site's protection as properties: the support centre's certificate is installed as
// SupportCentre.crt and named, with the TLS choice, in the model's section, byte for byte
// as the NSIS installer writes them; the program folder gets the NSIS installer's
// permissions; the removal takes the certificate with it.
TEST_F(MsiTest, TakesTheSupportCertificateAndTheTlsChoiceAsTheNsisInstallerDoes)
{
    ScratchDir keys("msi support keys");
    std::string made;
    ASSERT_TRUE(MakeSupportKeys(keys.Path(), &made)) << made;
    // "AB:" followed by 62 zeros; the test only needs both installers to write the same value
    // through.
    const std::string pin = "AB:" + std::string(62, '0');
    const std::string config = std::string(kInstallDir) + "\\Corvida.ini";
    const std::string cert = std::string(kInstallDir) + "\\SupportCentre.crt";

    // The NSIS run comes first; its configuration bytes are the reference for the MSI run.
    ASSERT_EQ(0, RunInstaller("\"/SUPPORTCERT=" + keys / "cert.pem" + "\" /FTPTLS=required /FTPTLSPIN=" + pin));
    const std::string nsisConfig = ReadFileBytes(config);
    ASSERT_EQ(0, RunUninstaller("/REMOVEDATA"));
    ASSERT_EQ("", LeftOverItems());

    ASSERT_EQ(0, Msiexec("/i", MSI_PACKAGE, "\"SUPPORTCERT=" + keys / "cert.pem" + "\" FTPTLS=required FTPTLSPIN=" + pin))
        << MsiLog();
    EXPECT_EQ(ReadFileBytes(keys / "cert.pem"), ReadFileBytes(cert));
    EXPECT_EQ(nsisConfig, ReadFileBytes(config));
    // Expected keys in the model's section. The certificate is named by its installed path, not by
    // the source file.
    const struct {
        const char* key;
        std::string value;
    } written[] = {{"Support Certificate", cert}, {"FTP TLS", "required"}, {"FTP TLS Fingerprint", pin}};
    for (const auto& w : written) {
        char value[512] = "";
        // Empty default, so an absent key reads "" and fails against its expected value.
        GetPrivateProfileStringA("Aldera 800", w.key, "", value, sizeof value, config.c_str());
        EXPECT_EQ(w.value, value) << w.key;
    }
    // Set by the system's icacls, by its full path (Wine's icacls accepts the commands and
    // sets nothing: the installer's log is what can be seen here).
    const std::string log = MsiLog();
    // Each line as the set-up logs it, ending with icacls's exit code in parentheses.
    for (const char* set : {"Permissions of C:\\Velmora\\Corvida: /inheritance:r /grant:r *S-1-5-18:(OI)(CI)F "
                            "*S-1-5-32-544:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX (icacls: 0)",
                            "Permissions of C:\\Velmora\\Corvida\\Current: /grant *S-1-5-32-545:(OI)(CI)(IO)M "
                            "*S-1-5-32-545:(WD,AD,WEA,WA) (icacls: 0)",
                            "Permissions of C:\\Velmora\\Corvida\\Log Corvida.txt: /grant *S-1-5-32-545:(WD,AD,WEA,WA) "
                            "(icacls: 0)"})
        EXPECT_NE(std::string::npos, log.find(set)) << set << "\n" << log.substr(0, 4000);

    ASSERT_EQ(0, Msiexec("/x", MSI_PACKAGE)) << MsiLog();
    // The installed certificate goes with a plain removal, without REMOVEDATA.
    EXPECT_FALSE(PathExists(cert));
    EXPECT_EQ("", LeftOverItems());
}

TEST_F(MsiTest, RemovalKeepsTheReportUnlessRemoveDataIsGiven)
{
    // Installed with no site properties.
    ASSERT_EQ(0, Msiexec("/i", MSI_PACKAGE)) << MsiLog();
    // What the program and the collector write beside the programs.
    ASSERT_TRUE(MakeFolder(std::string(kInstallDir) + "\\Data"));
    ASSERT_TRUE(MakeFolder(std::string(kInstallDir) + "\\Collection\\Run 1"));
    WriteFileBytes(std::string(kInstallDir) + "\\Data\\Corvidadata.ini", "[GroupCustomer]\r\nCustomerName=A\r\n");
    WriteFileBytes(std::string(kInstallDir) + "\\Collection\\Run 1\\SystemInfo.xml", "<x/>");
    for (const char* written : {"Directory.ini", "TrovelLog.txt", "Log Corvida.txt"})
        WriteFileBytes(std::string(kInstallDir) + "\\" + written, "x");
    // Marks a submission as done; the state key must still go on removal.
    ASSERT_TRUE(SetRegString(kStateKey, "Data Submission Performed", "1"));

    ASSERT_EQ(0, Msiexec("/x", MSI_PACKAGE)) << MsiLog();
    std::map<std::string, std::string> left;
    CollectFiles(kInstallDir, left);
    // Only the report survives; CollectFiles skips folders, so this checks files alone.
    EXPECT_EQ(std::vector<std::string>{"Data\\Corvidadata.ini"}, Names(left));
    EXPECT_FALSE(KeyExists(kStateKey));
    // The reminder task goes even though the report stays.
    EXPECT_FALSE(PathExists(TaskFile()));

    // The kept report is still present at reinstall; removal with REMOVEDATA=1 must then take it
    // as well.
    ASSERT_EQ(0, Msiexec("/i", MSI_PACKAGE)) << MsiLog();
    ASSERT_EQ(0, Msiexec("/x", MSI_PACKAGE, "REMOVEDATA=1")) << MsiLog();
    EXPECT_EQ("", LeftOverItems());
}

TEST_F(MsiTest, RefusesSiteValuesThatDoNotFitWithTheirTextAndInstallsNothing)
{
    ScratchDir site("msi-refused");
    WriteFileBytes(site / "other.ini", "[Tessaro 400]\r\nPackageName=Plates\r\n");
    WriteFileBytes(site / "logs-only.ini",
                   "[FILES]\r\n0)Filenum=5\r\n0)Recursive=0\r\n0)Directory=%SHOST%\\Logs\r\n0)FileFormat=*.log\r\n");
    WriteFileBytes(site / "registry-only.ini", "[REGISTRY]\r\n0)HKEY=HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora\r\n");

    struct Case {
        std::string properties;
        std::string text;
    };
    // Each case pairs one unfitting property with a part of the refusal text expected in the log.
    const Case cases[] = {
        {"CONFIG=" + site / "absent.ini", "The site configuration " + site / "absent.ini" + " does not exist."},
        {"PACKAGE=" + site / "absent.ini", "The collector package " + site / "absent.ini" + " does not exist."},
        {"PRODUCT=Unknown", "has no section [Unknown] with a PackageName"},
        {"\"PRODUCT=Tessaro 400\" CONFIG=" + site / "other.ini",
         "names the collector package 'Plates' for 'Tessaro 400', but no package file was given"},
        {"PACKAGE=" + site / "logs-only.ini",
         "The collector package " + site / "logs-only.ini" +
             " does not collect the report (Data\\Corvidadata.ini): a submission would send no report."},
        {"PACKAGE=" + site / "registry-only.ini",
         "The collector package " + site / "registry-only.ini" + " has no FILES entries: a submission would send nothing."},
        {"SUPPORTCERT=" + site / "absent.pem", "The support centre's certificate " + site / "absent.pem" + " does not exist."},
        {"FTPTLS=yes", "Unknown option value FTPTLS=yes (required or none)."},
    };
    for (const Case& c : cases) {
        // A launch condition refuses the install, so msiexec returns ERROR_INSTALL_FAILURE.
        EXPECT_EQ(ERROR_INSTALL_FAILURE, Msiexec("/i", MSI_PACKAGE, c.properties)) << c.properties;
        // The launch condition's message is this property. With /qn Wine's installer logs
        // neither the message nor the raw property (its list of properties is formatted
        // again, which drops "[...]"): the set-up's own log line holds the text.
        const std::string log = MsiLog();
        // The logged property value begins with the text's first word: "Unknown " for the FTPTLS
        // case, "The " for every other case.
        const std::string opening = c.text.rfind("Unknown ", 0) == 0 ? "Unknown " : "The ";
        EXPECT_NE(std::string::npos, log.find("CORVIDA_REFUSED = " + opening)) << c.properties << "\n"
                                                                              << log.substr(0, 4000);
        EXPECT_NE(std::string::npos, log.find(c.text)) << c.properties;
        // Nothing is left and no product is registered after each refusal; the loop still runs
        // through every case.
        EXPECT_EQ("", LeftOverItems()) << c.properties;
        EXPECT_TRUE(InstalledPackages().empty()) << c.properties;
    }
}

TEST_F(MsiTest, InTheFullUserInterfaceARefusalShowsItsReason)
{
    ScratchDir site("msi-refused-ui");
    WriteFileBytes(site / "logs-only.ini",
                   "[FILES]\r\n0)Filenum=5\r\n0)Recursive=0\r\n0)Directory=%SHOST%\\Logs\r\n0)FileFormat=*.log\r\n");
    std::string shown;
    // Run without /qn, so the full interface shows the refusal. The lambda finds the message box
    // and dismisses it so the installer can end.
    const int code = RunProgramDetached(
        std::string("msiexec /i \"") + MSI_PACKAGE + "\" PACKAGE=" + site / "logs-only.ini", 120000, [&shown] {
            // The launch condition's message box; OK ends the installer.
            WaitFor(
                [&shown] {
                    // Walks the top-level windows of the standard dialog class, one after another.
                    for (HWND box = FindWindowA("#32770", nullptr); box;
                         box = FindWindowExA(nullptr, box, "#32770", nullptr)) {
                        char text[1024] = {};
                        // Only a visible dialog whose text control yields text counts, so hidden
                        // dialogs are passed over.
                        if (IsWindowVisible(box) && GetDlgItemTextA(box, 0xFFFF, text, sizeof text) > 0) {
                            shown = text;
                            // Pressing OK ends the installer with its refusal; returning true
                            // stops the waiting.
                            PostMessageA(box, WM_COMMAND, IDOK, 0);
                            return true;
                        }
                    }
                    return false;
                },
                30000, "the installer's message box", 100);
        });
    EXPECT_EQ(ERROR_INSTALL_FAILURE, code);
    // The box must show exactly the text the silent case finds in the log.
    EXPECT_EQ("The collector package " + site / "logs-only.ini" +
                  " does not collect the report (Data\\Corvidadata.ini): a submission would send no report.",
              shown);
    EXPECT_EQ("", LeftOverItems());
}

TEST_F(MsiTest, WhileTheProgramRunsAnUpgradeAndARemovalAreRefusedAndChangeNothing)
{
    // The lower version is installed and its program is then started from the install folder.
    ASSERT_EQ(0, Msiexec("/i", MSI_PACKAGE_LOWER)) << MsiLog();
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    std::string line = std::string("\"") + kInstallDir + "\\Corvida.exe\"";
    // The working folder is the install folder. The thread handle is closed at once; the process
    // handle is kept to end the program later.
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, kInstallDir, &startup, &started));
    CloseHandle(started.hThread);
    // Waits up to 20 s for the program to go idle, so its file is in use before the set-ups run.
    WaitForInputIdle(started.hProcess, 20000);
    // Kept to prove that neither attempt replaced the program.
    const std::string programBytes = ReadFileBytes(std::string(kInstallDir) + "\\Corvida.exe");

    for (const char* action : {"/i", "/x"}) {
        // "/i" tries an upgrade with the current package; "/x" tries to remove the installed lower
        // one.
        const char* package = action[1] == 'i' ? MSI_PACKAGE : MSI_PACKAGE_LOWER;
        EXPECT_EQ(ERROR_INSTALL_FAILURE, Msiexec(action, package)) << action;
        EXPECT_NE(std::string::npos,
                  MsiLog().find("Corvida.exe is in use: close Corvida and the collector and start again."))
            << action;
        // A version starting "0.9.0" means the lower package is still installed, neither upgraded
        // nor removed.
        EXPECT_EQ("0.9.0", InstalledPackages().begin()->second.substr(0, 5)) << action;
        EXPECT_TRUE(programBytes == ReadFileBytes(std::string(kInstallDir) + "\\Corvida.exe")) << action;
        EXPECT_TRUE(KeyExists(kStateKey)) << action;
        EXPECT_TRUE(PathExists(TaskFile())) << action;
    }

    // The program is ended so the final removal can succeed and leave nothing.
    TerminateProcess(started.hProcess, 1);
    WaitForSingleObject(started.hProcess, 10000);
    CloseHandle(started.hProcess);
    EXPECT_EQ(0, Msiexec("/x", MSI_PACKAGE_LOWER, "REMOVEDATA=1")) << MsiLog();
    EXPECT_EQ("", LeftOverItems());
}

TEST_F(MsiTest, UpgradeReplacesAnOlderVersionAndKeepsTheSiteAndANewerOneIsNotReplaced)
{
    // The lower version is installed with a non-default product, which the upgrade must keep.
    ASSERT_EQ(0, Msiexec("/i", MSI_PACKAGE_LOWER, "\"PRODUCT=Aldera 800\"")) << MsiLog();
    ASSERT_EQ("0.9.0", InstalledPackages().begin()->second.substr(0, 5));
    // The program has been opened and a report begun; the site changed its configuration.
    ASSERT_TRUE(SetRegString(kStateKey, "First Launch Flag", "0"));
    ASSERT_TRUE(MakeFolder(std::string(kInstallDir) + "\\Data"));
    WriteFileBytes(std::string(kInstallDir) + "\\Data\\Corvidadata.ini", "[GroupCustomer]\r\nCustomerName=A\r\n");
    // The site's edit is appended; the upgrade must keep the configuration byte for byte.
    const std::string config = ReadFileBytes(std::string(kInstallDir) + "\\Corvida.ini") + "; site note\r\n";
    WriteFileBytes(std::string(kInstallDir) + "\\Corvida.ini", config);

    // The upgrade runs without properties, so the product seen afterwards can only have come from
    // the earlier install.
    ASSERT_EQ(0, Msiexec("/i", MSI_PACKAGE)) << MsiLog();
    const auto installed = InstalledPackages();
    ASSERT_EQ(1u, installed.size()) << "the older version is replaced, not kept beside";
    EXPECT_EQ(MSI_VERSION, installed.begin()->second);
    // The flag set to "0" after the first launch survives the upgrade.
    EXPECT_EQ("0", RegString(kStateKey, "First Launch Flag").value_or("(missing)"));
    EXPECT_EQ("Aldera 800", RegString(kStateKey, "Product").value_or("(missing)"));
    EXPECT_EQ(config, ReadFileBytes(std::string(kInstallDir) + "\\Corvida.ini"));
    EXPECT_TRUE(PathExists(std::string(kInstallDir) + "\\Data\\Corvidadata.ini"));
    EXPECT_TRUE(PathExists(std::string(kInstallDir) + "\\Corvida.exe"));
    EXPECT_TRUE(PathExists(TaskFile()));
    for (const ShortcutPlace& place : kShortcuts)
        EXPECT_TRUE(PathExists(ShortcutPath(place))) << ShortcutPath(place);
    ASSERT_EQ(0, Msiexec("/x", MSI_PACKAGE, "REMOVEDATA=1")) << MsiLog();
    ASSERT_EQ("", LeftOverItems());

    // A newer version stays; this one says why it does not install.
    ASSERT_EQ(0, Msiexec("/i", MSI_PACKAGE_HIGHER)) << MsiLog();
    // With the higher version installed, the current package is refused.
    EXPECT_EQ(ERROR_INSTALL_FAILURE, Msiexec("/i", MSI_PACKAGE));
    // The installer's downgrade detection shows in the log.
    EXPECT_NE(std::string::npos, MsiLog().find("WIX_DOWNGRADE_DETECTED")) << MsiLog().substr(0, 4000);
    const auto after = InstalledPackages();
    ASSERT_EQ(1u, after.size());
    // The higher version is still the one installed.
    EXPECT_EQ("99.0.0", after.begin()->second.substr(0, 6));
    EXPECT_TRUE(PathExists(std::string(kInstallDir) + "\\Corvida.exe"));
}

}  // namespace
