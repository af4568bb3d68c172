// Definitions folder, device choice and installation, the registry device list and the
// machine id.
#include <windows.h>

#include <functional>

#include "Collector.h"
#include "DefsTestSupport.h"
#include "FileTree.h"
#include "Text.h"

namespace {

// This is the question expected when the installed configuration's device differs from the device
// chosen in the registry.
const char kChanged[] = "The default device was changed to Aldera 400. \n Do you want to continue?";
// This text is returned with code 7 when the registry names no device, or names device 0.
const char kNoDevice[] =
    "No device selected for Trovel.\nSet the registry key 'hkey_local_machine\\software\\velmora\\Trovel\\CurrentDevice'.";
// This is the template for the service platform's file; ProvideSystemInfo replaces %TYPE% and
// %SERIAL% in it.
const char kSystemInfo[] =
    "<Root>\r\n<Item><Name>Service Host Group Type</Name><Detected>%TYPE%</Detected></Item>\r\n"
    "<Item><Name>Device Serial Number</Name><Detected>%SERIAL%</Detected></Item>\r\n</Root>\r\n";

// The fixture starts from the "base" fixture, narrows the Path variable, and removes both registry
// trees before and after each test, so no test sees a device choice or machine id left by another.
class DeviceSelectionTest : public DefsTest {
public:
    void SetUp() override
    {
        DefsTest::SetUp();
        UseFixture("base");
        char path[4000] = "";
        GetEnvironmentVariableA("Path", path, sizeof path);
        m_savedPath = path;
        // With Path limited to system folders, FindSystemInfo finds no SystemInfo.xml unless a
        // test calls ProvideSystemInfo.
        SetEnvironmentVariableA("Path", "C:\\windows\\system32;C:\\windows");
        DeleteTrovelKey();
        DeleteMorvaneKey();
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("Path", m_savedPath.c_str());
        DeleteTrovelKey();
        DeleteMorvaneKey();
        DefsTest::TearDown();
    }
    // The service platform's SystemInfo.xml under Svc\Kestrin, found through "Path".
    void ProvideSystemInfo(const std::string& type, const std::string& serial = "SN-1")
    {
        // Only Logs is created, and only Svc\Kestrin\bin goes on Path; the lookup is expected to
        // go from that entry to the sibling Logs folder, so bin itself need not exist.
        ASSERT_TRUE(MakeDirs(Path("Svc\\Kestrin\\Logs")));
        std::string xml = kSystemInfo;
        // The lengths 6 and 8 are the lengths of "%TYPE%" and "%SERIAL%".
        xml.replace(xml.find("%TYPE%"), 6, type);
        xml.replace(xml.find("%SERIAL%"), 8, serial);
        Write("Svc\\Kestrin\\Logs\\SystemInfo.xml", xml);
        // The platform folder sits between two other entries, so the search must scan past the
        // first entry of Path.
        SetEnvironmentVariableA("Path", ("C:\\windows;" + Path("Svc\\Kestrin\\bin") + ";C:\\tools").c_str());
    }
    static void DeleteMorvaneKey() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvane"); }
    std::string Config(const char* key) { return Ini("Current\\Current_Trovel.ini", "CONFIGURATION", key); }
    std::string Main(const char* key) { return Ini("Current\\Trovel.ini", "CONFIGURATION", key); }

private:
    // This holds the Path value from before SetUp changed it, for TearDown to restore.
    std::string m_savedPath;
};

TEST_F(DeviceSelectionTest, FirstRunInstallsTheRegistryChoiceFromTheDeviceList)
{
    // The value uses the "number (name)" form that PublishDeviceList writes (see 469).
    SetTrovelValue("CurrentDevice", "2 (Aldera 800)");
    std::string result;
    ASSERT_EQ(defs.SelectDevice(result), 1) << result;
    // After selection, the definitions folder is relative to the working folder, and the status
    // file is placed inside it.
    EXPECT_EQ(defs.m_strDefDir, ".\\Current\\");
    EXPECT_EQ(defs.m_strStatusFile, ".\\Current\\TrovelStatus.ini");
    for (const char* file : {"Current\\Trovel.ini", "Current\\Current_Trovel.ini"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Ini(file, "CONFIGURATION", "Device ID"), "2");
        EXPECT_EQ(Ini(file, "CONFIGURATION", "DEVICE Name"), "Aldera 800");
        EXPECT_EQ(Ini(file, "CONFIGURATION", "User Defined"), "A800-01");
    }
    std::string list;
    EXPECT_EQ(defs.CountPackages(list), 3);
    // A first installation asks no questions at all.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(defs.WindowTitle(), "Trovel - Aldera 800");
}

TEST_F(DeviceSelectionTest, MissingDirectoryFileIsCreatedWithTheDefaultText)
{
    DeleteFileA(Path("Directory.ini").c_str());
    SetTrovelValue("CurrentDevice", "1");
    std::string result;
    ASSERT_EQ(defs.SelectDevice(result), 1) << result;
    EXPECT_EQ(Read("Directory.ini"), "\n\n [DIRECTORY]  \n\n Path Directory= .\\ \n");
    EXPECT_EQ(Ini("Directory.ini", "Directory", "Path Directory"), ".\\");
    EXPECT_EQ(Config("DEVICE Name"), "Aldera 400");
    // The next run finds everything in place.
    ASSERT_EQ(defs.SelectDevice(result), 1) << result;
    EXPECT_TRUE(asked.empty());
}

TEST_F(DeviceSelectionTest, EveryFailureCodeWithItsText)
{
    struct Case {
        const char* what;
        // prepare runs after the per-case reset at 306 to 312, so each case only adds its own
        // changes to the base state.
        std::function<void(DeviceSelectionTest&)> prepare;
        // Unattended is 1 where no question should be asked, and 0 where a question is expected
        // and answered IDNO.
        int unattended;
        int code;
        // The result is compared exactly, including the doubled backslash after the dot in the
        // detected-type case.
        std::string result;
    } cases[] = {
        {"empty base folder", [](DeviceSelectionTest& t) { t.Write("Directory.ini", "[Directory]\r\nPath Directory=\r\n"); },
         1, 3, ""},
        {"no device chosen", [](DeviceSelectionTest&) {}, 1, 7, kNoDevice},
        {"device zero", [](DeviceSelectionTest&) { SetTrovelValue("CurrentDevice", "0"); }, 1, 7, kNoDevice},
        {"device without a path", [](DeviceSelectionTest&) { SetTrovelValue("CurrentDevice", "3"); }, 1, 9,
         "Device selected for Trovel is not supported."},
        {"device not in the list", [](DeviceSelectionTest&) { SetTrovelValue("CurrentDevice", "4 (Aldera 999)"); },
         1, 9, "Device selected for Trovel is not supported."},
        {"detected type empty", [](DeviceSelectionTest& t) { t.ProvideSystemInfo(""); }, 1, 9,
         "Device selected for Trovel is not supported."},
        {"detected type without device file", [](DeviceSelectionTest& t) { t.ProvideSystemInfo("Aldera 999"); }, 1, 2,
         "Missing or invalid device configuration file '.\\\\Devices\\Aldera 999.ini'."},
        {"device file missing",
         [](DeviceSelectionTest& t) {
             // The device's path is pointed at a file that does not exist, so selection stops with
             // code 2 and names that path.
             t.SetIni("Devices.ini", "DEVICE PATH", "Aldera 400", "Devices\\Gone.ini");
             SetTrovelValue("CurrentDevice", "1");
         },
         1, 2, "Missing or invalid device configuration file 'Devices\\Gone.ini'."},
        {"no device list", [](DeviceSelectionTest& t) { DeleteFileA(t.Path("Devices.ini").c_str()); }, 1, 2,
         " Systeminfo.xml is missing or invalid.\n Do you want to use a 'Default' device?"},
        {"changed device declined",
         [](DeviceSelectionTest& t) {
             t.UseFixture("installed");
             SetTrovelValue("CurrentDevice", "1");
             // The "installed" fixture holds a different device than device 1, so the change
             // question is asked; declining it gives code 11 with an empty result.
             t.answer = IDNO;
         },
         0, 11, ""},
        {"missing package declined at installation",
         [](DeviceSelectionTest& t) {
             // Package 2 of the device file now names a folder that is not there; declining gives
             // 11 and leaves the question in result.
             t.SetIni("Devices\\Aldera800.ini", "SELECT PACKAGE", "2)Name", "Packages\\Ghost");
             SetTrovelValue("CurrentDevice", "2");
             t.answer = IDNO;
         },
         0, 11, "Package 'Packages\\Ghost' is missing. Do you want to continue?"},
        {"missing package declined at installation without directory file",
         [](DeviceSelectionTest& t) {
             // The same as the case before, but with Directory.ini missing; creating the default
             // directory file does not skip the package check.
             DeleteFileA(t.Path("Directory.ini").c_str());
             t.SetIni("Devices\\Aldera800.ini", "SELECT PACKAGE", "2)Name", "Packages\\Ghost");
             SetTrovelValue("CurrentDevice", "2");
             t.answer = IDNO;
         },
         0, 11, "Package 'Packages\\Ghost' is missing. Do you want to continue?"},
        {"identity without a name",
         [](DeviceSelectionTest& t) {
             t.UseFixture("installed");
             // An installed configuration with an empty "DEVICE Name" gives code 6.
             t.SetIni("Current\\Current_Trovel.ini", "CONFIGURATION", "DEVICE Name", "");
             SetTrovelValue("CurrentDevice", "2");
         },
         0, 6, "The current device configuration has no Device ID or DEVICE Name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case begins from the same state: Current removed, base fixture restored, registry
        // cleared, Path narrowed, answer reset to IDYES, and a fresh definitions object so no
        // member state carries over.
        ASSERT_TRUE(DeleteFolder(Path("Current"), false));
        UseFixture("base");
        DeleteTrovelKey();
        SetEnvironmentVariableA("Path", "C:\\windows");
        answer = IDYES;
        defs = CTrovelDefinitions();
        defs.m_bUnattended = c.unattended;
        c.prepare(*this);
        std::string result;
        EXPECT_EQ(defs.SelectDevice(result), c.code);
        EXPECT_EQ(result, c.result);
    }
}

// A configuration that names no device stops the run with its own code and text: logged,
// and the run's status says it failed (formerly the run ended without a word).
TEST_F(DeviceSelectionTest, ARunWhoseConfigurationNamesNoDeviceSaysSo)
{
    UseFixture("installed");
    SetIni("Current\\Current_Trovel.ini", "CONFIGURATION", "DEVICE Name", "");
    SetTrovelValue("CurrentDevice", "2");
    DeleteFileA("TrovelLog.txt");
    CTrovelCollector run(defs);
    std::string result;
    // Run returns the selection failure as its outcome, and the checks below show it is also
    // logged and recorded in the status file.
    EXPECT_EQ(run.Run("d", "s", result, false, "2030_05_14_09_30", ""), TROVEL_OUTCOME_NO_DEVICE_IDENTITY);
    const std::string text = "The current device configuration has no Device ID or DEVICE Name.";
    // The log line carries the text after a "|  " prefix and ends with a newline.
    EXPECT_NE(Read("TrovelLog.txt").find("|  " + text + "\n"), std::string::npos);
    const std::string status = run.Definitions().m_strStatusFile;
    ASSERT_FALSE(status.empty());
    char value[256] = "";
    // The status file written by the run holds STATUS and DESCRIPTION under StatusTrovelLib.
    GetPrivateProfileStringA("StatusTrovelLib", "STATUS", "", value, sizeof value, status.c_str());
    EXPECT_STREQ(value, "FAIL");
    GetPrivateProfileStringA("StatusTrovelLib", "DESCRIPTION", "", value, sizeof value, status.c_str());
    EXPECT_EQ(value, text);
}

TEST_F(DeviceSelectionTest, MissingSystemInfoWhileAConfigurationExists)
{
    DeleteFileA(Path("Devices.ini").c_str());
    UseFixture("installed");
    defs.m_strDefDir = ".\\Current\\";
    std::string id, name, file, result;
    // With a configuration present but no device list and no SystemInfo.xml, ChooseDevice returns
    // 10. Compare the "no device list" case in the table, which returns 2 with a question.
    EXPECT_EQ(defs.ChooseDevice(0, id, name, ".\\", file, result), 10);
    EXPECT_EQ(result, "Missing or invalid 'SystemInfo.xml' file.");
}

TEST_F(DeviceSelectionTest, ChangedDeviceAcceptedKeepsTheRegion)
{
    UseFixture("installed");
    SetTrovelValue("CurrentDevice", "1 (Aldera 400)");
    std::string result;
    ASSERT_EQ(defs.SelectDevice(result), 1) << result;
    // asked records each question's text and its message box type.
    ASSERT_GE(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, kChanged);
    EXPECT_EQ(asked[0].type, 0x24u);
    for (const char* file : {"Current\\Trovel.ini", "Current\\Current_Trovel.ini"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Ini(file, "CONFIGURATION", "DEVICE Name"), "Aldera 400");
        EXPECT_EQ(Ini(file, "CONFIGURATION", "Device ID"), "1");
        // The region comes from the installed configuration and survives the change of device.
        EXPECT_EQ(Ini(file, "CONFIGURATION", "Region"), "North");
        EXPECT_EQ(Ini(file, "CONFIGURATION", "User Defined"), "A400-01");
    }
    // Accepting the change also installs the package setup file into Current.
    EXPECT_TRUE(Exists("Current\\Current_Package_Setup.ini"));
}

TEST_F(DeviceSelectionTest, NewerDeviceFileIsOfferedAndADeclineIsRemembered)
{
    struct Case {
        int answer;
        const char* version;
        bool deviceChanged;
    } cases[] = {{IDYES, "6", false}, {IDNO, "5", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        UseFixture("installed");
        SetIni("Devices\\Aldera800.ini", "Device Version", "version", "6");
        SetTrovelValue("CurrentDevice", "2");
        defs = CTrovelDefinitions();
        asked.clear();
        // Queued answers are used first; once the queue is empty, answer applies.
        answers = {c.answer};
        answer = IDNO;  // any later question
        std::string result;
        EXPECT_EQ(defs.SelectDevice(result), 1) << result;
        ASSERT_GE(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, "Trovel definition files have changed.\n Do you want to use the updates?");
        EXPECT_EQ(Ini("Current\\Current_Trovel.ini", "Device Version", "version"), c.version);
        EXPECT_EQ(Ini("Current\\Trovel.ini", "Device Version", "version"), c.version);
        // Region and device name stay the same whichever way the update question is answered.
        EXPECT_EQ(Config("Region"), "North");
        EXPECT_EQ(Config("DEVICE Name"), "Aldera 800");
        EXPECT_EQ(defs.m_nDeviceChanged, c.deviceChanged);
    }
}

TEST_F(DeviceSelectionTest, DetectedDevices)
{
    struct Case {
        const char* type;
        const char* id;
        const char* name;
        const char* userDefined;
    } cases[] = {{"Default", "1", "Default", "NULL"}, {"Aldera800", "KS", "Aldera800", "A800-01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(DeleteFolder(Path("Current"), false));
        ASSERT_TRUE(CopyFileA(Path("Devices\\Aldera800.ini").c_str(), Path("Devices\\Aldera800-copy.ini").c_str(), FALSE));
        MoveFileExA(Path("Devices\\Aldera800-copy.ini").c_str(), Path("Devices\\Aldera800.ini").c_str(),
                    MOVEFILE_REPLACE_EXISTING);
        // In unattended mode, the device comes from SystemInfo.xml instead of the registry, and
        // m_bSystemInfo records that.
        ProvideSystemInfo(c.type);
        defs = CTrovelDefinitions();
        defs.m_bUnattended = 1;
        std::string result;
        ASSERT_EQ(defs.SelectDevice(result), 1) << result;
        EXPECT_EQ(defs.m_bSystemInfo, 1);
        EXPECT_EQ(defs.m_strDeviceType, c.type);
        EXPECT_EQ(Config("Device ID"), c.id);
        EXPECT_EQ(Config("DEVICE Name"), c.name);
        EXPECT_EQ(Main("Device ID"), c.id);
        EXPECT_EQ(Config("User Defined"), c.userDefined);
    }
}

TEST_F(DeviceSelectionTest, XmlValues)
{
    struct Case {
        const char* text;
        int found;
        const char* value;
    } cases[] = {
        {"<a>Service Host Group Type</a><Detected>Aldera800</Detected>", 1, "Aldera800"},
        {"<Detected>Early</Detected><a>Service Host Group Type</a><Detected>Late</Detected>", 1, "Late"},
        {"<a>Service Host Group Type</a><Detected>Open", 0, ""},
        {"<a>Service Host Group Type</a><Detected></Detected>", 0, ""},
        {"<a>Other</a><Detected>Aldera800</Detected>", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write("info.xml", c.text);
        std::string value = "stale";
        // The value is taken from the first "<Detected>" that follows the label, so an earlier one
        // is ignored. An unclosed or empty tag returns 0 and clears the stale output.
        EXPECT_EQ(defs.ReadXmlTag(Path("info.xml"), ">Service Host Group Type<", "<Detected>", value), c.found);
        EXPECT_EQ(value, c.value);
    }
    std::string value;
    // A missing file returns 0.
    EXPECT_EQ(defs.ReadXmlTag(Path("none.xml"), ">Service Host Group Type<", "<Detected>", value), 0);
}

TEST_F(DeviceSelectionTest, SystemInfoIsFoundBesideTheServicePlatformInThePath)
{
    std::string path;
    // Because SetUp narrowed Path, no SystemInfo.xml is found at first.
    EXPECT_EQ(defs.FindSystemInfo(path), 0);
    ProvideSystemInfo("Default");
    ASSERT_EQ(defs.FindSystemInfo(path), 1);
    EXPECT_EQ(path, ToLower(Path("Svc")) + "\\Kestrin\\Logs\\SystemInfo.xml");  // the folder in lower case
    SetEnvironmentVariableA("Path", (Path("Svc\\KESTRIN\\bin") + ";C:\\windows").c_str());  // first entry, any case
    ASSERT_EQ(defs.FindSystemInfo(path), 1);
}

TEST_F(DeviceSelectionTest, DeviceListIsPublishedInTheRegistry)
{
    // Stale entries Device1 to Device5 show that publishing rewrites the listed devices and
    // removes the entries beyond the list.
    for (int n = 1; n <= 5; ++n)
        SetTrovelValue("Device" + std::to_string(n), "stale");
    defs.PublishDeviceList();
    // With no device chosen, CurrentDevice is published as "0".
    EXPECT_EQ(GetTrovelValue("CurrentDevice"), "0");
    EXPECT_EQ(GetTrovelValue("Device1"), "1 (Aldera 400)");
    EXPECT_EQ(GetTrovelValue("Device2"), "2 (Aldera 800)");
    EXPECT_EQ(GetTrovelValue("Device3"), "3 (Ghost)");
    EXPECT_FALSE(TrovelValueExists("Device4"));
    EXPECT_FALSE(TrovelValueExists("Device5"));

    // A chosen device stays; a missing key is created below the existing parent.
    SetTrovelValue("CurrentDevice", "2 (Aldera 800)");
    defs.PublishDeviceList();
    EXPECT_EQ(GetTrovelValue("CurrentDevice"), "2 (Aldera 800)");
    // With the Trovel key removed, publishing creates it again.
    DeleteTrovelKey();
    defs.PublishDeviceList();
    EXPECT_EQ(GetTrovelValue("Device2"), "2 (Aldera 800)");

    // Without device 1 in the list nothing is touched.
    SetTrovelValue("Device1", "kept");
    // Emptying device 1's id makes publishing leave the registry untouched.
    SetIni("Devices.ini", "Device ID", "1", "");
    defs.PublishDeviceList();
    EXPECT_EQ(GetTrovelValue("Device1"), "kept");
}

TEST_F(DeviceSelectionTest, MachineIdSources)
{
    const std::string computer = ComputerNameForTest();
    SetTrovelValue("Serial", "SN-77");
    HKEY key;
    // The older-model case at 518 expects "M-400", which is written only here, so that Registry
    // Field path is read from this key.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Morvane\\Projects\\Tessaro400V\\MACHINE", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The length 6 counts the terminating null.
    RegSetValueExA(key, "Id", 0, REG_SZ, reinterpret_cast<const BYTE*>("M-400"), 6);
    RegCloseKey(key);
    ProvideSystemInfo("Default", "SER-9");

    struct Case {
        const char* what;
        const char* computerName;  // nullptr: key missing
        const char* registryField;
        const char* userDefined;
        const char* systemInfo;
        int result;
        std::string id;
    } cases[] = {
        {"no Computer Name key", nullptr, "NULL", "ABC", "NULL", 0, ""},
        {"empty Computer Name", "", "NULL", "ABC", "NULL", 0, ""},
        {"all sources off", "0", "NULL", "NULL", "NULL", 0, ""},
        {"computer name", "1", "NULL", "NULL", "NULL", 1, computer},
        {"user defined wins over computer name", "1", "NULL", "ABC", "NULL", 1, "ABC"},
        {"registry value", "0", "HKEY_LOCAL_MACHINE\\Software\\Velmora\\Trovel\\Serial", "NULL", "NULL", 1, "SN-77"},
        {"registry path in any case", "0", "hkey_local_machine\\software\\velmora\\trovel\\Serial", "NULL", "NULL", 1,
         "SN-77"},
        {"missing registry value", "0", "HKEY_LOCAL_MACHINE\\Software\\Velmora\\Trovel\\None", "NULL", "NULL", 1,
         computer},
        {"machine id of the older model", "0", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora\\Aldera400\\Machine\\Id", "NULL",
         "NULL", 1, "M-400"},
        {"system info serial wins", "1", "NULL", "ABC", "yes", 1, "SER-9"},
        {"empty user defined", "0", "NULL", "", "NULL", 1, computer},
        {"missing user defined counts as empty", "1", "NULL", nullptr, "NULL", 1, computer},
    };
    // A null field omits its key from the file entirely.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "[CONFIGURATION]\r\n";
        if (c.computerName)
            text += std::string("Computer Name=") + c.computerName + "\r\n";
        text += std::string("Registry Field=") + c.registryField + "\r\n";
        if (c.userDefined)
            text += std::string("User Defined=") + c.userDefined + "\r\n";
        text += std::string("Systeminfo=") + c.systemInfo + "\r\n";
        Write("machine.ini", text);
        std::string id = "stale";
        // The order shown by the cases is: the SystemInfo serial, then User Defined, then the
        // registry field, then the computer name. A missing or empty "Computer Name" key returns 0
        // whatever else is set.
        EXPECT_EQ(defs.GetMachineId(Path("machine.ini"), id), c.result);
        if (c.result) {
            EXPECT_EQ(id, c.id);
        }
    }
}

TEST_F(DeviceSelectionTest, MachineIdWithAnUnsafeCharacterFallsBackToTheComputerName)
{
    const std::string computer = ComputerNameForTest();
    // Each of these characters in the user value makes GetMachineId fall back to the computer
    // name.
    for (const char* bad : {"/", "\\", "|", "?", ":", "'", "<", ">", "*"}) {
        SCOPED_TRACE(bad);
        Write("machine.ini", std::string("[CONFIGURATION]\r\nComputer Name=0\r\nRegistry Field=NULL\r\nUser Defined=AB") +
                                 bad + "C\r\nSysteminfo=NULL\r\n");
        std::string id;
        ASSERT_EQ(defs.GetMachineId(Path("machine.ini"), id), 1);
        EXPECT_EQ(id, computer);
    }
    // Hyphen, underscore and dot are kept as they are.
    Write("machine.ini", "[CONFIGURATION]\r\nComputer Name=0\r\nRegistry Field=NULL\r\nUser Defined=AB-C_1.2\r\n"
                         "Systeminfo=NULL\r\n");
    std::string id;
    ASSERT_EQ(defs.GetMachineId(Path("machine.ini"), id), 1);
    EXPECT_EQ(id, "AB-C_1.2");
}

}  // namespace
