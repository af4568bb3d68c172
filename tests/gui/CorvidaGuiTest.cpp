// The real Corvida.exe driven from outside through window messages, on a prepared
// workstation folder per test. Message boxes are found and read, never stubbed.
#include "FtpServer.h"
#include "GuiDriver.h"
#include "CompleteReport.h"
#include "Handles.h"
#include "Questions.h"
#include "TestSupport.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace testing_support;
using gui::ProgramSession;

namespace {

// Every test's SetUp recreates this key under HKLM and its TearDown deletes it. ReadState reads
// the program's submission state from the same key.
const char* const kKey = "SOFTWARE\\Velmora\\Corvida";
const DWORD kShort = 5000;   // an answer that comes at once (generous: CI runs two tests at a time on two cores)
const DWORD kLong = 60000;   // a submission run

// The exact texts the program shows.
const char* const kSaveQuestion = "Do you want to save the changes in the installation report?";
const char* const kMandatory =
    "You must fill in all mandatory fields (marked with asterisk) before you submit the report.";
const char* const kMakerName = "Customer name cannot be Velmora.";
const char* const kSent = "The installation report has been sent to Velmora.\nThe Corvida will now be closed.";
// The leading blanks and line breaks belong to the program's text, because AnswerBox results are
// compared literally as "caption|text".
const char* const kFailed =
    " Submission of form to Velmora has failed-connection to FTP server was not established.\n"
    " A submission will be performed automatically when the FTP server is accessible.\n\n"
    " The Corvida will now be closed.";
const char* const kBackupQuestion =
    " It is recommended to perform a Backup and Restore before submitting the forms.\n"
    " Do you want to continue anyway?";

using Report = ReportValues;

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. For example, "@FTP@ @FTP@" with "@FTP@"→"x" gives "x x" after two
// replacements. Callers pass only non-empty placeholders.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The whole tree is deleted first, so each test starts with Product as the only value and no
// submission state. An ASSERT failure here returns from this helper, and gtest then skips the test
// body because SetUp ended with a fatal failure.
void ResetRegistry(const std::string& product)
{
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                             nullptr));
    // The size includes the terminating NUL, as REG_SZ data needs it.
    RegSetValueExA(key, "Product", 0, REG_SZ, reinterpret_cast<const BYTE*>(product.c_str()),
                   static_cast<DWORD>(product.size() + 1));
    RegCloseKey(key);
}

// Returns "<absent>" when the value is missing, is not a string, or does not fit in 256 bytes, so
// tests can compare absence like any other text.
std::string ReadState(const char* name)
{
    char value[256] = {};
    DWORD size = sizeof(value);
    if (RegGetValueA(HKEY_LOCAL_MACHINE, kKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return "<absent>";
    return value;
}

// One workstation folder: the program under a name of its own (so other tests' copies of
// Corvida.exe neither see it nor are seen by it), the collector library, the site's
// configuration, a package and a log file.
class Workstation {
public:
    // The site configuration is the fixture's Corvida.ini with @FTP@ and @RELIQUA@ filled in.
    // Tests with a server pass that server's address. The backup test passes "30d" for the second
    // placeholder, and all others keep "NO".
    explicit Workstation(const std::string& name, const std::string& ftpPath = "127.0.0.59\\incoming",
                         const std::string& reliqua = "NO")
        : m_dir(name)
    {
        m_exe = m_dir / "CorvidaGui.exe";
        CopyFileA(CORVIDA_EXE, m_exe.c_str(), FALSE);
        CopyFileA(TROVEL_DLL, (m_dir / "TrovelLib.dll").c_str(), FALSE);
        // The placeholders are replaced before the file is written, so the program only ever reads
        // the finished configuration.
        std::string ini = ReadFileBytes(SourcePath("tests\\fixtures\\gui\\workstation\\Corvida.ini"));
        ini = ReplaceAll(ReplaceAll(ini, "@FTP@", ftpPath), "@RELIQUA@", reliqua);
        WriteFileBytes(m_dir / "Corvida.ini", ini);
        // Current and Logs get the fixture package and log. Data is left out, so a workstation
        // without WriteReport has no saved report.
        CreateDirectoryA((m_dir / "Current").c_str(), nullptr);
        CreateDirectoryA((m_dir / "Logs").c_str(), nullptr);
        CopyFileA(SourcePath("tests\\fixtures\\gui\\workstation\\Current\\Package_Report.ini").c_str(),
                  (m_dir / "Current\\Package_Report.ini").c_str(), FALSE);
        CopyFileA(SourcePath("tests\\fixtures\\gui\\workstation\\Logs\\service.log").c_str(),
                  (m_dir / "Logs\\service.log").c_str(), FALSE);
    }

    // The keys are (section, key) pairs, written one at a time into Data\Corvidadata.ini. The Data
    // folder is created first so the report file has a folder to go into.
    void WriteReport(const Report& report)
    {
        CreateDirectoryA((m_dir / "Data").c_str(), nullptr);
        for (const auto& entry : report)
            WritePrivateProfileStringA(entry.first.first.c_str(), entry.first.second.c_str(), entry.second.c_str(),
                                       ReportPath().c_str());
    }
    std::string ReportPath() const { return m_dir / "Data\\Corvidadata.ini"; }
    // The savepoint lives beside the report. The tests show the program writing it after typing
    // pauses and removing it on save, submit or close.
    std::string SavepointPath() const { return m_dir / "Data\\Corvidadata.savepoint"; }
    // "<absent>" comes back when the key is missing. Values longer than the 4000-byte buffer come
    // back cut short.
    std::string ReportValue(const char* section, const char* key) const
    {
        char value[4000] = {};
        GetPrivateProfileStringA(section, key, "<absent>", value, sizeof(value), ReportPath().c_str());
        return value;
    }
    // Start is used where the main window comes up at once. Launch is used where a message box
    // comes first, and those callers wait for the main window themselves with WaitMain.
    bool Start(ProgramSession& session) { return session.Start(m_exe, m_dir.Path()); }
    bool Launch(ProgramSession& session) { return session.Launch(m_exe, m_dir.Path()); }
    const ScratchDir& Dir() const { return m_dir; }

private:
    // m_dir is the workstation folder; m_exe is the path of the program copy inside it.
    ScratchDir m_dir;
    std::string m_exe;
};

// Each test gets a registry key holding only Product "Aldera 800", and the key is removed
// afterwards so no state reaches the next test.
class CorvidaGui : public ::testing::Test {
protected:
    void SetUp() override { ResetRegistry("Aldera 800"); }
    void TearDown() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKey); }
};

// The file's last-write time and size as text ("" when it does not exist).
std::string WriteStamp(const std::string& path)
{
    // Combines the last-write time and the low size word into one string. A save that replaces the
    // file changes the string, and a missing file gives "", so the first creation also counts as a
    // change.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return std::string();
    return std::to_string(data.ftLastWriteTime.dwHighDateTime) + ":" + std::to_string(data.ftLastWriteTime.dwLowDateTime) +
           ":" + std::to_string(data.nFileSizeLow);
}

// The pages are searched first. Controls such as Close or Submit sit on the main window itself, so
// the fallback is GetDlgItem on the main window, which is null when the id exists nowhere.
HWND Control(HWND main, int id)
{
    HWND page = gui::PageWithControl(main, id);
    return page ? GetDlgItem(page, id) : GetDlgItem(main, id);
}

// Answers the message box that is expected now and returns "caption|text".
std::string AnswerBox(const ProgramSession& session, int button, DWORD timeoutMs = kShort)
{
    // Caption and text are read before the click, because the box is gone afterwards. The wait for
    // the window to close keeps a following AnswerBox from finding the same box again. "<no
    // message box>" never equals an expected text, so EXPECT_EQ fails with a readable value.
    HWND box = session.WaitMessageBox(timeoutMs);
    if (!box)
        return "<no message box>";
    std::string seen = gui::WindowText(box) + "|" + gui::BoxText(box);
    gui::PostClick(box, button);
    WaitFor([&] { return !IsWindow(box); }, kShort, "the message box to close");
    return seen;
}

// Waits for the savepoint after the last change and returns how long it took, in ms
// (-1 when it did not come within 10 s).
long WaitForSavepoint(const Workstation& station, DWORD lastChange)
{
    // Callers pass GetTickCount() taken right after their change, so the elapsed time includes the
    // polling delay. DWORD subtraction stays correct across a tick-count wrap. Callers check for
    // -1 with LE(0, ...).
    if (!WaitFor([&] { return PathExists(station.SavepointPath()); }, 10000, "the savepoint"))
        return -1;
    long elapsed = static_cast<long>(GetTickCount() - lastChange);
    std::printf("savepoint on disk %ld ms after the last change\n", elapsed);
    return elapsed;
}

// Zero-padded year-month-day in local time, the form that appears in the program's restore
// question. Ten characters fit the 16-byte buffer.
std::string TodayText()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
    return text;
}

}  // namespace

TEST_F(CorvidaGui, OpensOnTheCustomerPageWithTheFocusOnClose)
{
    Workstation station("open");
    ProgramSession session;
    ASSERT_TRUE(station.Start(session));
    HWND main = session.Main();
    EXPECT_EQ("Corvida - Customer information", gui::WindowText(main));
    HWND page = gui::PageWithControl(main, IDC_CUSTOMER_NAME);
    ASSERT_NE(nullptr, page);
    EXPECT_TRUE(IsWindowVisible(page));
    // Focus is polled rather than read once, because it may move to Close only after the window
    // has appeared.
    EXPECT_TRUE(WaitFor([&] { return session.FocusWindow() == GetDlgItem(main, IDC_CLOSE); }, kShort));
    // Nothing is filled: the mandatory markers show, the optional ones do not.
    EXPECT_EQ("*", gui::WindowText(GetDlgItem(page, IDC_MARK_NAME)));
    EXPECT_EQ("*", gui::WindowText(GetDlgItem(page, IDC_MARK_DURATION)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_MARK_ID)));
    // No detected serial number: the editable box is the one shown.
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, IDC_SERIAL_TYPED)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_SERIAL_DETECTED)));
    gui::Screenshot(main, "customer-page-empty");
    gui::PostClick(main, IDC_CLOSE);
    EXPECT_TRUE(session.WaitExit(5000));
}

// The test loads a complete report so every page has content. Each tab is identified by its title
// and by the page that holds the first text control of its group (BASE + 1).
TEST_F(CorvidaGui, TabsShowEachPageOnceCreatedAndKeepTheirEntries)
{
    Workstation station("tabs");
    station.WriteReport(CompleteReport());
    ProgramSession session;
    ASSERT_TRUE(station.Start(session));
    HWND main = session.Main();
    gui::Screenshot(main, "customer-page");

    struct Tab {
        int index;
        const char* title;
        int firstEdit;
        const char* shot;
    } tabs[] = {{1, "Corvida - General information", IDC_GENERAL_TEXT_BASE + 1, "general-page"},
                {2, "Corvida - Hardware information", IDC_HARDWARE_TEXT_BASE + 1, "hardware-page"},
                {3, "Corvida - Software information", IDC_SOFTWARE_TEXT_BASE + 1, "software-page"},
                {4, "Corvida - Performance information", IDC_PERFORMANCE_TEXT_BASE + 1, "performance-page"}};
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.title);
        ASSERT_TRUE(gui::SelectTab(main, tab.index));
        EXPECT_EQ(tab.title, gui::WindowText(main));
        HWND page = gui::PageWithControl(main, tab.firstEdit);
        ASSERT_NE(nullptr, page);
        EXPECT_TRUE(IsWindowVisible(page));
        // Only one page may be visible: the customer page must be hidden while another tab shows.
        EXPECT_FALSE(IsWindowVisible(gui::PageWithControl(main, IDC_CUSTOMER_NAME)));
        gui::Screenshot(main, tab.shot);
    }

    // An entry on the Hardware page survives a trip to another tab: same page window.
    ASSERT_TRUE(gui::SelectTab(main, 2));
    // Holding the page handle across two tab switches and comparing it afterwards shows that the
    // page window is kept, not recreated.
    HWND hardware = gui::PageWithControl(main, IDC_HARDWARE_TEXT_BASE + 1);
    gui::SetText(GetDlgItem(hardware, IDC_HARDWARE_TEXT_BASE + 3), "Head recalibrated");
    ASSERT_TRUE(gui::SelectTab(main, 0));
    ASSERT_TRUE(gui::SelectTab(main, 2));
    EXPECT_EQ(hardware, gui::PageWithControl(main, IDC_HARDWARE_TEXT_BASE + 1));
    EXPECT_EQ("Head recalibrated", gui::WindowText(GetDlgItem(hardware, IDC_HARDWARE_TEXT_BASE + 3)));
    // Answers loaded as 2 show No; on General Yes.
    EXPECT_EQ(BST_CHECKED, SendMessageA(GetDlgItem(hardware, IDC_HARDWARE_NO_BASE + 1), BM_GETCHECK, 0, 0));
    EXPECT_EQ(BST_UNCHECKED, SendMessageA(GetDlgItem(hardware, IDC_HARDWARE_YES_BASE + 1), BM_GETCHECK, 0, 0));
    // The eighth Hardware row exists but is hidden.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(hardware, IDC_HARDWARE_TEXT_BASE + 8)));

    gui::PostClick(main, IDC_CLOSE);
    // The edit counts as an unsaved change, so Close asks. Yes saves it as question 3's text (BASE
    // + 3 ↔ HardwareQ3Text), which is checked in the file after exit.
    EXPECT_EQ("Confirmation|" + std::string(kSaveQuestion), AnswerBox(session, IDYES));
    EXPECT_TRUE(session.WaitExit(5000));
    EXPECT_EQ("Head recalibrated", station.ReportValue("GroupHardware", "HardwareQ3Text"));
}

TEST_F(CorvidaGui, CloseAndEscapeAskBeforeUnsavedChangesAreLost)
{
    // Each case covers one way of leaving. When answer is 0, the absence of any box within 800 ms
    // is the check. The untyped name seen in the No cases is CompleteReport's customer name.
    struct Case {
        const char* name;
        bool savedReport;     // a report file exists at start
        bool typed;           // the customer name changed
        int tab;              // then a tab opened for the first time, -1 none
        int escape;           // ended with Escape in this control, 0: with Close
        int answer;           // to the save question; 0: no question expected
        const char* nameAfter;  // in the report file afterwards; nullptr: no report file
    } cases[] = {
        {"Escape after typing, Yes", true, true, -1, IDC_CLOSE, IDYES, "Northern Press"},
        {"Escape after typing, No", true, true, -1, IDC_CLOSE, IDNO, "Harbor Print Ltd"},
        {"Escape after typing a first report, Yes", false, true, -1, IDC_CLOSE, IDYES, "Northern Press"},
        {"Escape in an answer text after typing", true, true, 2, IDC_HARDWARE_TEXT_BASE + 3, IDNO, "Harbor Print Ltd"},
        {"Escape in the customer name after typing", true, true, -1, IDC_CUSTOMER_NAME, IDYES, "Northern Press"},
        {"Escape with nothing typed", true, false, -1, IDC_CLOSE, 0, "Harbor Print Ltd"},
        {"Escape with nothing typed and no report", false, false, -1, IDC_CLOSE, 0, nullptr},
        {"Escape after the General page's first opening", true, false, 1, IDC_CLOSE, 0, "Harbor Print Ltd"},
        {"Close after typing", true, true, -1, 0, IDNO, "Harbor Print Ltd"},
        {"Close after typing, then General", true, true, 1, 0, IDNO, "Harbor Print Ltd"},
        {"Close after typing, then Hardware", true, true, 2, 0, IDYES, "Northern Press"},
        {"Close after typing, then Performance", true, true, 4, 0, IDNO, "Harbor Print Ltd"},
        {"Close after the Software page's first opening", true, false, 3, 0, 0, "Harbor Print Ltd"},
        {"Close of a first report saves it without asking", false, true, -1, 0, 0, "Northern Press"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder name carries the case's index ("ask0" to "ask13"), so each case has its own
        // folder and program copy.
        Workstation station(std::string("ask") + std::to_string(&c - cases));
        if (c.savedReport)
            station.WriteReport(CompleteReport());
        ProgramSession session;
        ASSERT_TRUE(station.Start(session));
        HWND main = session.Main();
        if (c.typed) {
            gui::SetText(Control(main, IDC_CUSTOMER_NAME), "Northern Press");
            // Whatever the answer, the savepoint goes with the window.
            EXPECT_LE(0, WaitForSavepoint(station, GetTickCount()));
        }
        if (c.tab >= 0) {
            ASSERT_TRUE(gui::SelectTab(main, c.tab));
        }
        // When escape is IDC_CLOSE, Escape is pressed with Close as the target control; 0 means a
        // click on Close instead.
        if (c.escape)
            gui::PressKey(Control(main, c.escape), VK_ESCAPE);
        else
            gui::PostClick(main, IDC_CLOSE);
        if (c.answer)
            EXPECT_EQ("Confirmation|" + std::string(kSaveQuestion), AnswerBox(session, c.answer));
        else
            EXPECT_FALSE(session.MessageBoxAppears(800));
        ASSERT_TRUE(session.WaitExit(5000));
        // A report file must exist exactly when nameAfter is set. Leaving without typing and
        // without a saved report creates none, while a first report that was typed is saved by
        // Close without a question.
        EXPECT_EQ(c.nameAfter != nullptr, PathExists(station.ReportPath()));
        if (c.nameAfter) {
            EXPECT_EQ(c.nameAfter, station.ReportValue("GroupCustomer", "CustomerName"));
        }
        EXPECT_FALSE(PathExists(station.SavepointPath()));
    }
}

TEST_F(CorvidaGui, AfterTheProgramWasKilledItOffersWhatWasTyped)
{
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restored" : "declined");
        Workstation station(restore ? "killed_restore" : "killed_decline");
        station.WriteReport(CompleteReport());
        {
            ProgramSession session;
            ASSERT_TRUE(station.Start(session));
            HWND main = session.Main();
            gui::SetText(Control(main, IDC_CUSTOMER_NAME), "Northern Press");
            ASSERT_TRUE(gui::SelectTab(main, 2));
            // The CRLF in the text checks that the restore brings line breaks back intact.
            gui::SetText(Control(main, IDC_HARDWARE_TEXT_BASE + 3), "Head\r\nrecalibrated");
            // The savepoint must be on disk before the kill, or there would be nothing to offer at
            // the next start.
            ASSERT_LE(0, WaitForSavepoint(station, GetTickCount()));
            session.Kill();
        }
        // The report file is only ever written by a save.
        EXPECT_EQ("Harbor Print Ltd", station.ReportValue("GroupCustomer", "CustomerName"));

        ProgramSession again;
        // Launch, because the restore question comes before the main window.
        ASSERT_TRUE(station.Launch(again));
        if (restore) {
            // In the restore case the box is first captured for the screenshot; AnswerBox then
            // finds the same box and answers it.
            HWND box = again.WaitMessageBox(15000);
            ASSERT_NE(nullptr, box);
            gui::Screenshot(box, "savepoint-question");
        }
        std::string asked = AnswerBox(again, restore ? IDYES : IDNO, 15000);
        // Position 0 means the text must start with this prefix, including today's date. The whole
        // text is printed on failure.
        EXPECT_EQ(0u, asked.find("Confirmation|Corvida was not closed properly last time. Changes made to the "
                                 "installation report until " + TodayText() + " "))
            << asked;
        EXPECT_NE(std::string::npos, asked.find("Do you want to restore these changes?")) << asked;
        ASSERT_TRUE(again.WaitMain());
        HWND main = again.Main();
        EXPECT_EQ(restore ? "Northern Press" : "Harbor Print Ltd", gui::WindowText(Control(main, IDC_CUSTOMER_NAME)));
        ASSERT_TRUE(gui::SelectTab(main, 2));
        EXPECT_EQ(restore ? "Head\r\nrecalibrated" : "", gui::WindowText(Control(main, IDC_HARDWARE_TEXT_BASE + 3)));
        // Declining removes the savepoint at once. After a restore it stays until the close below.
        if (!restore) {
            EXPECT_FALSE(PathExists(station.SavepointPath()));
        }
        // Restored changes are unsaved changes: Close asks, and Yes keeps them.
        gui::PostClick(main, IDC_CLOSE);
        if (restore)
            EXPECT_EQ("Confirmation|" + std::string(kSaveQuestion), AnswerBox(again, IDYES));
        else
            EXPECT_FALSE(again.MessageBoxAppears(800));
        ASSERT_TRUE(again.WaitExit(5000));
        EXPECT_EQ(restore ? "Northern Press" : "Harbor Print Ltd", station.ReportValue("GroupCustomer", "CustomerName"));
        EXPECT_FALSE(PathExists(station.SavepointPath()));
    }
}

// The ".damaged" file already exists, so the program must pick the next free name, ".damaged2",
// and leave the earlier file untouched.
TEST_F(CorvidaGui, ADamagedSavepointIsSetAsideAndTheProgramStarts)
{
    Workstation station("damaged");
    station.WriteReport(CompleteReport());
    // Half a savepoint (the disk lost its end) beside one set aside before.
    const std::string damaged = "[Version]\r\nINIVersion=1\r\n[GroupCustomer]\r\nCustomerName=Nor\0\0\0";
    WriteFileBytes(station.SavepointPath(), damaged);
    WriteFileBytes(station.SavepointPath() + ".damaged", "earlier");
    ProgramSession session;
    ASSERT_TRUE(station.Launch(session));
    // The warning names the set-aside file by its path relative to the workstation folder.
    EXPECT_EQ("Warning|Changes kept from the last session cannot be read and are not restored. They were set "
              "aside as \".\\Data\\Corvidadata.savepoint.damaged2\".\nThe installation report opens as it was "
              "last saved.",
              AnswerBox(session, IDOK, 15000));
    ASSERT_TRUE(session.WaitMain());
    EXPECT_EQ("Harbor Print Ltd", gui::WindowText(Control(session.Main(), IDC_CUSTOMER_NAME)));
    EXPECT_FALSE(PathExists(station.SavepointPath()));
    EXPECT_EQ(damaged, ReadFileBytes(station.SavepointPath() + ".damaged2"));
    EXPECT_EQ("earlier", ReadFileBytes(station.SavepointPath() + ".damaged"));
    gui::PostClick(session.Main(), IDC_CLOSE);
    // Nothing was restored, so there are no unsaved changes and Close leaves without a question.
    EXPECT_FALSE(session.MessageBoxAppears(800));
    EXPECT_TRUE(session.WaitExit(5000));
}

TEST_F(CorvidaGui, ASaveThatFailsKeepsTheChangesInTheSavepoint)
{
    Workstation station("save_fails");
    station.WriteReport(CompleteReport());
    // The report cannot be replaced while it is held open (as a backup tool or a virus
    // scanner may hold it); the folder stays writable.
    FileHandle held(CreateFileA(station.ReportPath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    ProgramSession session;
    ASSERT_TRUE(station.Start(session));
    HWND main = session.Main();
    gui::SetText(Control(main, IDC_CUSTOMER_NAME), "Northern Press");
    gui::PostClick(main, IDC_CLOSE);
    EXPECT_EQ("Confirmation|" + std::string(kSaveQuestion), AnswerBox(session, IDYES));
    // The program still exits after the failed save. The handle is closed before the report is
    // read so the check sees the file as the program left it.
    EXPECT_TRUE(session.WaitExit(5000));
    held.reset();
    EXPECT_EQ("Harbor Print Ltd", station.ReportValue("GroupCustomer", "CustomerName"));
    char kept[256] = {};
    GetPrivateProfileStringA("GroupCustomer", "CustomerName", "<absent>", kept, sizeof(kept),
                             station.SavepointPath().c_str());
    // The typed name survives only in the savepoint; the report keeps CompleteReport's name.
    EXPECT_STREQ("Northern Press", kept);
}

TEST_F(CorvidaGui, TheSavepointComesAfterTypingPausesAndGoesWithSaveAndSubmit)
{
    // One server serves both passes. Each test that starts a server uses its own loopback address,
    // which keeps tests that run at the same time apart.
    FtpServer server("127.0.0.58", FtpServer::Mode::Normal, {"incoming"});
    ASSERT_TRUE(server.Start());
    for (bool submit : {false, true}) {
        SCOPED_TRACE(submit ? "Submit" : "Save");
        Workstation station(submit ? "savepoint_submit" : "savepoint_save", "127.0.0.58\\incoming");
        station.WriteReport(CompleteReport());
        ProgramSession session;
        ASSERT_TRUE(station.Start(session));
        HWND main = session.Main();
        // Typed key by key, 2.4 s in all: typing that goes on keeps putting the savepoint off.
        HWND order = Control(main, IDC_SO_NUMBER);
        // Emptying the field is itself a change. Then each character follows a 400 ms pause, and
        // no savepoint may exist at any of those moments, so the delay restarts with each
        // keystroke.
        gui::SetText(order, "");
        const std::string typed = "SO-77";
        for (size_t i = 0; i < typed.size(); ++i) {
            Sleep(400);
            EXPECT_FALSE(PathExists(station.SavepointPath())) << i;
            // WM_CHAR with a repeat count of 1 goes through the edit control like a typed key.
            SendMessageA(order, WM_CHAR, static_cast<WPARAM>(typed[i]), 1);
        }
        ASSERT_EQ(typed, gui::WindowText(order));
        long elapsed = WaitForSavepoint(station, GetTickCount());
        // Measured from the last keystroke: at least 1900 ms shows that the last key restarted the
        // delay, and 8000 ms caps it. The figure is recorded as a property in the test report.
        EXPECT_GE(elapsed, 1900);
        EXPECT_LE(elapsed, 8000);
        RecordProperty(submit ? "savepoint_ms_submit" : "savepoint_ms_save", static_cast<int>(elapsed));
        // The saved report is untouched until a save.
        EXPECT_EQ("SO-9", station.ReportValue("GroupCustomer", "CustomerSONumber"));
        if (submit) {
            gui::PostClick(main, IDC_SUBMIT);
            EXPECT_EQ("Notification|" + std::string(kSent), AnswerBox(session, IDOK, kLong));
            ASSERT_TRUE(session.WaitExit(10000));
            EXPECT_EQ("1", ReadState("Data Submission Completed"));
        } else {
            gui::PostClick(main, IDC_SAVE);
            // Save removes the savepoint and writes the new number. The later Close then has
            // nothing to ask.
            EXPECT_TRUE(WaitFor([&] { return !PathExists(station.SavepointPath()); }, kShort));
            EXPECT_EQ("SO-77", station.ReportValue("GroupCustomer", "CustomerSONumber"));
            gui::PostClick(main, IDC_CLOSE);
            EXPECT_FALSE(session.MessageBoxAppears(800));
            ASSERT_TRUE(session.WaitExit(5000));
        }
        EXPECT_FALSE(PathExists(station.SavepointPath()));
    }
}

TEST_F(CorvidaGui, SessionEndSavesWhatWasTypedWithoutAQuestion)
{
    // Log-off or shutdown while a report is being typed: with a saved report and a changed
    // field, and before the first save.
    for (bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "changed report" : "first report");
        Workstation station(saved ? "session_end_saved" : "session_end_new");
        if (saved)
            station.WriteReport(CompleteReport());
        ProgramSession session;
        ASSERT_TRUE(station.Start(session));
        HWND main = session.Main();
        gui::SetText(Control(main, IDC_CUSTOMER_NAME), "Northern Press");
        ASSERT_LE(0, WaitForSavepoint(station, GetTickCount()));

        DWORD_PTR answer = 0;
        // SendMessageTimeout returns 0 on failure or timeout; answer holds the window's reply,
        // which must be TRUE to let the session end. WM_ENDSESSION with TRUE then tells the
        // program the session is really ending.
        ASSERT_NE(0, SendMessageTimeoutA(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, kShort, &answer));
        EXPECT_EQ(TRUE, static_cast<BOOL>(answer)) << "the session may end";
        ASSERT_NE(0, SendMessageTimeoutA(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, kShort, &answer));
        EXPECT_FALSE(session.MessageBoxAppears(800)) << "no question at log-off";
        EXPECT_EQ("Northern Press", station.ReportValue("GroupCustomer", "CustomerName"));
        if (saved) {
            // A field the test never touched is still present, so the session-end save wrote the
            // whole report, not only the changed field.
            EXPECT_EQ("Dana Frost", station.ReportValue("GroupInstallation", "InstallationTeamMember1"));
        }
        EXPECT_FALSE(PathExists(station.SavepointPath()));

        // Saved as Save saves: a Close afterwards has nothing left to ask.
        gui::PostClick(main, IDC_CLOSE);
        EXPECT_FALSE(session.MessageBoxAppears(800));
        EXPECT_TRUE(session.WaitExit(kShort));
    }
}

// Typing the test customer ID replaces the report by the fixed test values: the version,
// then every field but the two dates, in the report's order; the lists (sorted) on their
// first entry after the placeholder.
TEST_F(CorvidaGui, TestCustomerIdFillsTheReportWithTheTestValues)
{
    Workstation station("testfill");
    ProgramSession session;
    ASSERT_TRUE(station.Start(session));
    HWND main = session.Main();
    // The fill is written straight to the report file. The test waits for the last key of the last
    // group, PerformanceQ6YN, before reading the file.
    gui::SetText(Control(main, IDC_CUSTOMER_ID), "90521");
    ASSERT_TRUE(WaitFor([&] { return station.ReportValue("GroupPerformance", "PerformanceQ6YN") == "0"; },
                        kShort));
    const std::string test = "90521-test";
    std::vector<std::string> expected = {
        "[Version]", "INIVersion=2.3",
        "[GroupCustomer]", "CustomerName=Aldera 800", "CustomerID=90521", "CustomerSONumber=" + test,
        "CustomerRegion=Americas",
        "[GroupProduct]", "ProductType=Aldera 800", "ProductSerialNumber=" + test,
        "ProductExposureHeadType=Thermal 128", "ProductAutomationType=Multi Cassette",
        "ProductWorkflowType=Direct Flow", "ProductWorkflowSoftwareVersion=" + test,
        "[GroupInstallation]", "InstallationDuration=34", "InstallationTeamMember1=" + test,
        "InstallationTeamMember2=" + test, "InstallationTeamMember3=" + test, "InstallationTeamMember1DoneFlag=true",
        "InstallationTeamMember2DoneFlag=true", "InstallationTeamMember3DoneFlag=true", "InstallationSummary=" + test};
    // One answer per question group, in the order of kQuestionGroups. Every question text is
    // expected to be empty.
    const char* const answers[kQuestionGroupCount] = {"1", "0", "1", "0"};
    for (std::size_t g = 0; g < kQuestionGroupCount; ++g) {
        const QuestionGroupDef& group = kQuestionGroups[g];
        expected.push_back("[" + std::string(group.group) + "]");
        for (int n = 1; n <= group.questions; ++n)
            expected.push_back(QuestionTextKey(group, n) + "=");
        for (int n = 1; n <= group.yesNo; ++n)
            expected.push_back(QuestionAnswerKey(group, n) + "=" + answers[g]);
    }
    std::vector<std::string> lines;
    const std::string bytes = ReadFileBytes(station.ReportPath());
    // Lines are split on CRLF and empty lines are skipped, so blank lines between sections do not
    // count. For example "a\r\n\r\nb" gives "a" and "b". A last line without CRLF ends at the
    // file's size, and at then passes size and ends the loop.
    for (size_t at = 0, end; at < bytes.size(); at = end + 2) {
        end = bytes.find("\r\n", at);
        if (end == std::string::npos)
            end = bytes.size();
        if (end > at)
            lines.push_back(bytes.substr(at, end - at));
    }
    EXPECT_EQ(expected, lines);
    gui::PostClick(main, IDC_CLOSE);
    // The fill counts as a change, so Close asks. No keeps the file as the fill wrote it.
    EXPECT_EQ("Confirmation|" + std::string(kSaveQuestion), AnswerBox(session, IDNO));
    EXPECT_TRUE(session.WaitExit(5000));
}

// Each case breaks one field of a complete report. Submit must refuse with the message, switch to
// the field's page (checked through the window title) and put the focus on that field.
TEST_F(CorvidaGui, SubmitRefusalsShowTheMessageAndTheFieldToFill)
{
    struct Case {
        const char* name;
        const char* section;
        std::string key;
        const char* value;
        const char* message;
        const char* title;
        int focus;
    } cases[] = {
        {"maker's name", "GroupCustomer", "CustomerName", "VELMORA", kMakerName, "Corvida - Customer information", IDC_CUSTOMER_NAME},
        {"empty name", "GroupCustomer", "CustomerName", "", kMandatory, "Corvida - Customer information", IDC_CUSTOMER_NAME},
        {"region not chosen", "GroupCustomer", "CustomerRegion", "", kMandatory, "Corvida - Customer information",
         IDC_REGION},
        {"placeholder chosen again", "GroupCustomer", "CustomerRegion", nullptr, kMandatory,
         "Corvida - Customer information", IDC_REGION},
        {"duration", "GroupInstallation", "InstallationDuration", "", kMandatory, "Corvida - Customer information",
         IDC_DURATION},
        {"General 4", "GroupGeneral", "GeneralQ4YN", "-1", kMandatory, "Corvida - General information", IDC_GENERAL_TEXT_BASE + 4},
        {"Software 3", "GroupSoftware", "SoftwareQ3YN", "", kMandatory, "Corvida - Software information", IDC_SOFTWARE_TEXT_BASE + 3},
        {"Performance 6", "GroupPerformance", "PerformanceQ6YN", "-1", kMandatory,
         "Corvida - Performance information", IDC_PERFORMANCE_TEXT_BASE + 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workstation station(std::string("refuse") + std::to_string(&c - cases));
        Report report = CompleteReport();
        // nullptr keeps the complete value in the file; the user then picks the list's placeholder
        // in the window instead.
        if (c.value)
            report[{c.section, c.key}] = c.value;
        station.WriteReport(report);
        ProgramSession session;
        ASSERT_TRUE(station.Start(session));
        HWND main = session.Main();
        // The order number changes before Submit, so the check below can tell that Submit saved
        // before checking.
        gui::SetText(Control(main, IDC_SO_NUMBER), "SO-77");
        if (!c.value) {  // the user picks the list's placeholder again
            ASSERT_TRUE(gui::ChooseListEntry(gui::PageWithControl(main, IDC_REGION), IDC_REGION, " Select ..."));
        }
        gui::PostClick(main, IDC_SUBMIT);
        EXPECT_EQ("Error|" + std::string(c.message), AnswerBox(session, IDOK));
        EXPECT_TRUE(WaitFor([&] { return gui::WindowText(main) == c.title; }, kShort)) << gui::WindowText(main);
        HWND expected = Control(main, c.focus);
        EXPECT_TRUE(WaitFor([&] { return session.FocusWindow() == expected; }, kShort));
        // Submit must be enabled again after a refusal, so the user can retry.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main, IDC_SUBMIT)));
        // Comparing pointers is enough, because the table stores kMakerName itself.
        if (c.focus == IDC_CUSTOMER_NAME && c.message == kMakerName)
            gui::Screenshot(main, "submit-refused-focus");
        // The report was saved before the checks.
        EXPECT_EQ("SO-77", station.ReportValue("GroupCustomer", "CustomerSONumber"));
        // The posted cancel closes the window without a question, as the report was already saved
        // by Submit.
        PostMessageA(main, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(session.WaitExit(5000));
    }
}

// Each case types a whole text at once. The message names the last invalid character, ':' in
// "a/b:c" even though '/' comes first, and the field goes back to its earlier value.
TEST_F(CorvidaGui, InvalidCharactersAreRefusedWithTheLastOneNamed)
{
    struct Case {
        int control;
        const char* typed;
        const char* message;
        const char* shownAfter;
    } cases[] = {
        {IDC_CUSTOMER_NAME, "a/b:c", "Invalid character ':' in File Format field.", "Harbor Print Ltd"},
        {IDC_CUSTOMER_NAME, "50% <off>", "Invalid character '%' in File Format field.", "Harbor Print Ltd"},
        {IDC_SERIAL_TYPED, "SN|12", "Invalid character '|' in File Format field.", "SN4711"},
    };
    Workstation station("invalid");
    station.WriteReport(CompleteReport());
    ProgramSession session;
    ASSERT_TRUE(station.Start(session));
    HWND main = session.Main();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        HWND control = Control(main, c.control);
        // Asynchronous, because the change raises a modal box that the test has to answer while
        // the program is still handling the text.
        gui::SetTextAsync(control, c.typed);
        HWND box = session.WaitMessageBox(kShort);
        ASSERT_NE(nullptr, box);
        // Only the first case takes the screenshot.
        if (&c == cases)
            gui::Screenshot(box, "invalid-character");
        EXPECT_EQ("Error|" + std::string(c.message), AnswerBox(session, IDOK));
        EXPECT_TRUE(WaitFor([&] { return gui::WindowText(control) == c.shownAfter; }, kShort))
            << gui::WindowText(control);
    }
    // Accepted edits: the maker's name keeps the asterisk, a real name clears it.
    HWND page = gui::PageWithControl(main, IDC_CUSTOMER_NAME);
    // An accepted name equal to the maker's keeps the mandatory marker; a longer name clears it.
    gui::SetText(GetDlgItem(page, IDC_CUSTOMER_NAME), "Velmora");
    EXPECT_EQ("*", gui::WindowText(GetDlgItem(page, IDC_MARK_NAME)));
    gui::SetText(GetDlgItem(page, IDC_CUSTOMER_NAME), "Velmora Print Services");
    EXPECT_EQ("", gui::WindowText(GetDlgItem(page, IDC_MARK_NAME)));
    // A serial number of blanks only counts as empty, so its marker shows.
    gui::SetText(GetDlgItem(page, IDC_SERIAL_TYPED), "   ");
    EXPECT_EQ("*", gui::WindowText(GetDlgItem(page, IDC_MARK_SERIAL)));
    gui::PostClick(main, IDC_SAVE);  // Save, although the button cannot be seen
    // Stored as "user^" and the blanks (the profile writer may drop blanks at a line's end).
    EXPECT_TRUE(WaitFor([&] {
        return station.ReportValue("GroupProduct", "ProductSerialNumber") == "user^";
    }, kShort));
    EXPECT_EQ("Velmora Print Services", station.ReportValue("GroupCustomer", "CustomerName"));
    PostMessageA(main, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(session.WaitExit(5000));
}

TEST_F(CorvidaGui, AnEndDateBeforeTheStartIsRefused)
{
    // Start and end lie on the same day, so one step back on the end date puts it before the
    // start.
    Workstation station("dates");
    Report report = CompleteReport();
    report[{"GroupInstallation", "InstallationStart"}] = "2024-06-15";
    report[{"GroupInstallation", "InstallationEnd"}] = "2024-06-15";
    station.WriteReport(report);
    ProgramSession session;
    ASSERT_TRUE(station.Start(session));
    HWND main = session.Main();
    HWND end = Control(main, IDC_END_DATE);
    // A click on the first field of the end date, then the down arrow: it goes back by one.
    SendMessageA(end, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 8));
    SendMessageA(end, WM_LBUTTONUP, 0, MAKELPARAM(6, 8));
    gui::PressKey(end, VK_DOWN);
    EXPECT_EQ("Confirmation|Missing or invalid value in the Date field.", AnswerBox(session, IDOK, 3000));
    // Save replaces the report file: wait for the new one.
    const std::string before = WriteStamp(station.ReportPath());
    gui::PostClick(main, IDC_SAVE);
    EXPECT_TRUE(WaitFor([&] { return WriteStamp(station.ReportPath()) != before; }, kShort));
    // The refused end date was not kept: both dates are still the original day.
    EXPECT_EQ("2024-06-15", station.ReportValue("GroupInstallation", "InstallationEnd"));
    EXPECT_EQ("2024-06-15", station.ReportValue("GroupInstallation", "InstallationStart"));
    PostMessageA(main, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(session.WaitExit(5000));
}

// The help text is checked by its opening, a middle passage and its ending. Each " \n\n" counts as
// one paragraph break, so 6 breaks mean 7 paragraphs.
TEST_F(CorvidaGui, HelpAndAboutShowTheirTexts)
{
    Workstation station("help");
    ProgramSession session;
    ASSERT_TRUE(station.Start(session));
    HWND main = session.Main();
    gui::PostClick(main, IDC_HELPBUTTON);
    HWND help = session.WaitDialog("Corvida Help", kShort);
    ASSERT_NE(nullptr, help);
    std::string text = gui::WindowText(GetDlgItem(help, IDC_HELP_TEXT));
    EXPECT_EQ(0u, text.find("An installation report provides specific information"));
    EXPECT_NE(std::string::npos, text.find("procedures. \n\nThe Corvida located"));
    EXPECT_NE(std::string::npos, text.rfind("and the reminder stops."));
    size_t breaks = 0;
    for (size_t at = text.find(" \n\n"); at != std::string::npos; at = text.find(" \n\n", at + 1))
        ++breaks;
    EXPECT_EQ(6u, breaks);
    gui::Screenshot(help, "help-dialog");
    gui::PostClick(help, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(help); }, kShort));

    // The posted system command brings up the dialog titled "About Corvida", which is then
    // awaited.
    PostMessageA(main, WM_SYSCOMMAND, 16, 0);
    HWND about = session.WaitDialog("About Corvida", kShort);
    ASSERT_NE(nullptr, about);
    gui::Screenshot(about, "about-box");
    gui::PostClick(about, IDOK);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(about); }, kShort));
    PostMessageA(main, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(session.WaitExit(5000));
}

// With the "30d" setting and no backup, Submit opens the submission window, disables Submit and
// asks first.
TEST_F(CorvidaGui, BackupQuestionAnsweredNoKeepsTheWindow)
{
    // A backup is required within 30 days and none exists.
    Workstation station("backup", "127.0.0.59\\incoming", "30d");
    station.WriteReport(CompleteReport());
    ProgramSession session;
    ASSERT_TRUE(station.Start(session));
    HWND main = session.Main();
    gui::PostClick(main, IDC_SUBMIT);
    HWND progress = session.WaitDialog("Installation Report Submission", kShort);
    ASSERT_NE(nullptr, progress);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(main, IDC_SUBMIT)));
    gui::Screenshot(progress, "submission-window");
    EXPECT_EQ("Confirmation|" + std::string(kBackupQuestion), AnswerBox(session, IDNO, 15000));
    // No to the backup question keeps the program running, enables Submit again and records no
    // submission.
    EXPECT_TRUE(session.Running());
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(main, IDC_SUBMIT)); }, kShort));
    EXPECT_EQ("<absent>", ReadState("Data Submission Performed"));
    gui::PostClick(main, IDC_CLOSE);
    EXPECT_FALSE(session.MessageBoxAppears(800));
    EXPECT_TRUE(session.WaitExit(5000));
}

TEST_F(CorvidaGui, FullSubmitSendsTheReportAndCleansUp)
{
    FtpServer server("127.0.0.50", FtpServer::Mode::Normal, {"incoming"});
    ASSERT_TRUE(server.Start());
    Workstation station("submit_ok", "127.0.0.50\\incoming");
    station.WriteReport(CompleteReport());
    ProgramSession session;
    ASSERT_TRUE(station.Start(session));
    HWND main = session.Main();
    gui::PostClick(main, IDC_SUBMIT);
    HWND box = session.WaitMessageBox(kLong);
    ASSERT_NE(nullptr, box);
    gui::Screenshot(box, "submission-sent");
    EXPECT_EQ("Notification|" + std::string(kSent), AnswerBox(session, IDOK));
    ASSERT_TRUE(session.WaitExit(10000));

    EXPECT_EQ("1", ReadState("Data Submission Performed"));
    EXPECT_EQ("1", ReadState("Data Submission Completed"));
    EXPECT_FALSE(PathExists(station.ReportPath()));
    std::string listing;
    // The listing of the server's incoming folder is taken through RunHost with a Unix path.
    RunHost("ls '" + UnixPath(server.Root()) + "/incoming'", &listing);
    EXPECT_NE(std::string::npos, listing.find("SN4711")) << listing;
    EXPECT_NE(std::string::npos, listing.find(".zip")) << listing;
}

// With no connection, Submit is recorded as performed but not completed, and the report stays for
// a later Submit.
TEST_F(CorvidaGui, SubmitWithTheServerDownEndsWithTheFailureMessage)
{
    FtpServer server("127.0.0.51", FtpServer::Mode::ServerDown);
    ASSERT_TRUE(server.Start());
    Workstation station("submit_down", "127.0.0.51\\incoming");
    station.WriteReport(CompleteReport());
    ProgramSession session;
    ASSERT_TRUE(station.Start(session));
    gui::PostClick(session.Main(), IDC_SUBMIT);
    HWND box = session.WaitMessageBox(kLong);
    ASSERT_NE(nullptr, box);
    gui::Screenshot(box, "submission-failed");
    EXPECT_EQ("Error|" + std::string(kFailed), AnswerBox(session, IDOK));
    ASSERT_TRUE(session.WaitExit(10000));
    EXPECT_EQ("1", ReadState("Data Submission Performed"));
    EXPECT_EQ("<absent>", ReadState("Data Submission Completed"));
    // Nothing was sent: the report stays for a later Submit.
    EXPECT_EQ("Harbor Print Ltd", station.ReportValue("GroupCustomer", "CustomerName"));
}

namespace {

// The program takes its DPI from this value when it starts (Wine's display setting).
const char* const kDesktopKey = "Control Panel\\Desktop";

// Returns 0 when the value is absent. SetLogPixels treats 0 as deleting the value, so restoring
// the saved value also restores its absence.
DWORD LogPixels()
{
    DWORD dpi = 0;
    DWORD size = sizeof(dpi);
    if (RegGetValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", RRF_RT_REG_DWORD, nullptr, &dpi, &size) != ERROR_SUCCESS)
        return 0;
    return dpi;
}

void SetLogPixels(DWORD dpi)
{
    if (dpi == 0)
        RegDeleteKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels");
    else
        RegSetKeyValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", REG_DWORD, &dpi, sizeof(dpi));
}

// Screen coordinates; an all-zero rectangle when the call fails.
RECT WindowRect(HWND hwnd)
{
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    return rect;
}

// RECT's right and bottom edges are exclusive, so equal edges still fit. For example, a window at
// 0,0 – 1366,728 fits the laptop rectangle exactly.
bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Pages are dialog windows of class "#32770". The first visible one among the main window's
// children is the page shown.
HWND VisiblePage(HWND main)
{
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[16] = {};
        GetClassNameA(child, name, sizeof(name));
        if (std::string(name) == "#32770" && IsWindowVisible(child))
            return child;
    }
    return nullptr;
}

}  // namespace

// A field laptop: 1366 x 768 pixels, 728 of them above the taskbar, at 100 %, 125 % and 150 %.
TEST_F(CorvidaGui, WindowButtonsAndEveryControlOfEveryPageFitAFieldLaptopAt96To144Dpi)
{
    SetProcessDPIAware();  // the rectangles below in the screen's own pixels
    const RECT laptop = {0, 0, 1366, 728};
    // The work-area size is set in this process's environment for the programs started below, and
    // cleared at the end.
    SetEnvironmentVariableA("CORVIDA_TEST_WORK_AREA", "1366x728");
    const DWORD before = LogPixels();
    for (DWORD dpi : {96u, 120u, 144u}) {
        SCOPED_TRACE("at " + std::to_string(dpi) + " DPI");
        Workstation station("fit" + std::to_string(dpi));
        ProgramSession session;
        SetLogPixels(dpi);
        const bool started = station.Start(session);
        // The value is restored right after Start and before the ASSERT, so a failed start does
        // not leave the changed DPI behind.
        SetLogPixels(before);  // the program has its DPI now; other programs get theirs back
        ASSERT_TRUE(started);
        HWND main = session.Main();
        const RECT window = WindowRect(main);
        EXPECT_TRUE(Inside(window, laptop)) << "window " << Text(window);
        for (int id : {IDC_CLOSE, IDC_HELPBUTTON, IDC_SUBMIT}) {
            const RECT button = WindowRect(GetDlgItem(main, id));
            EXPECT_TRUE(Inside(button, laptop) && Inside(button, window)) << "button " << id << " " << Text(button);
        }
        // Pages show between the tab strip and the buttons; where they are taller, they scroll.
        const RECT area = {window.left, WindowRect(GetDlgItem(main, IDC_TAB)).bottom, window.right,
                           WindowRect(GetDlgItem(main, IDC_CLOSE)).top};
        HWND bar = FindWindowExA(main, nullptr, "ScrollBar", nullptr);
        EXPECT_EQ(dpi == 144, bar != nullptr) << "scrolls only where the window would not fit";
        for (int tab = 0; tab < kReportPageCount; ++tab) {
            ASSERT_TRUE(gui::SelectTab(main, tab));
            HWND page = nullptr;
            ASSERT_TRUE(WaitFor([&] { return (page = VisiblePage(main)) != nullptr; }, kShort)) << "tab " << tab;
            int controls = 0;
            for (HWND control = GetWindow(page, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
                if (!IsWindowVisible(control))
                    continue;
                ++controls;
                RECT rect = WindowRect(control);
                // With a scroll bar, the page is scrolled until the control's top is 8 px below
                // the page's top, then its rectangle is read again. For example, a control 500 px
                // down gives thumb position 492.
                if (bar) {
                    const int top = rect.top - WindowRect(page).top;
                    SendMessageA(main, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, top > 8 ? top - 8 : 0),
                                 reinterpret_cast<LPARAM>(bar));
                    rect = WindowRect(control);
                }
                EXPECT_TRUE(Inside(rect, area) && Inside(rect, laptop))
                    << "tab " << tab << ", control " << GetDlgCtrlID(control) << " \"" << gui::WindowText(control)
                    << "\" at " << Text(rect) << ", pages in " << Text(area);
            }
            // More than five visible controls per tab keeps an empty or wrong page from passing.
            EXPECT_GT(controls, 5) << "tab " << tab;
            if (bar) {
                // The keyboard brings a control into view: the last field of the page.
                HWND last = nullptr;
                for (HWND control = GetWindow(page, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT))
                    if (IsWindowVisible(control) && IsWindowEnabled(control) &&
                        (GetWindowLongA(control, GWL_STYLE) & WS_TABSTOP))
                        last = control;
                SendMessageA(main, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), reinterpret_cast<LPARAM>(bar));
                ASSERT_NE(nullptr, last);
                // TRUE in lParam makes wParam the control's handle. Starting from the top, the
                // program must scroll that control into the page area.
                PostMessageA(main, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(last), TRUE);
                EXPECT_TRUE(WaitFor([&] { return Inside(WindowRect(last), area); }, kShort))
                    << "tab " << tab << ": the focused control " << GetDlgCtrlID(last) << " stays at "
                    << Text(WindowRect(last));
                // Scrolled back to the top so the next tab starts unscrolled.
                SendMessageA(main, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), reinterpret_cast<LPARAM>(bar));
            }
            if (dpi == 144 && tab <= 1)
                gui::Screenshot(main, tab == 0 ? "dpi144-customer-page" : "dpi144-general-page");
        }
        gui::PostClick(main, IDC_CLOSE);
        // The result is ignored: after 2 s without a question AnswerBox gives up, and either way
        // the close goes on.
        AnswerBox(session, IDNO, 2000);  // a save question, if the page switches counted as changes
        EXPECT_TRUE(session.WaitExit(5000));
    }
    SetEnvironmentVariableA("CORVIDA_TEST_WORK_AREA", nullptr);
}
