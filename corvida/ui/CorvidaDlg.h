#pragma once
// The main report window: tab strip, one page at a time, and the Close, Help, Save and
// Submit commands. It owns the report record and the states the pages use.
#include "GenericChildDialog.h"
#include "MainDlg.h"
#include "PageArea.h"
#include "QuestionPages.h"
#include "ReportRecord.h"
#include "Widgets.h"

#include <string>

class CCorvidaDlg : public CDialog, public CReportHost {
public:
    CCorvidaDlg();
    ~CCorvidaDlg() override;

    void ShowPage(int index, int control, bool focus);
    void EnableCommands(bool enable);

    // CReportHost
    ReportRecord& Record() override { return m_record; }
    bool IsPagesInitialising() const override { return m_bPagesInitialising; }
    void SetPagesInitialising(bool on) override { m_bPagesInitialising = on; }
    void SetModified(bool on) override;
    void UpdateQuestionMarker(CColorStatic& marker, bool yes, bool no) override;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnNotify(int id, NMHDR* header, LRESULT& result) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    void OnTimer(UINT_PTR id) override;
    // Escape: asks as Close does when something is unsaved.
    void OnCancel() override;

private:
    // False when the report file could not be written: the changes then go to the
    // savepoint (offered at the next start). The user is told at once when they could not
    // be kept there, or with `Tell::Always`; never with `Tell::Never` (the session ends).
    enum class Tell { Never, WhenLost, Always };
    bool SaveReport(Tell tell = Tell::WhenLost);
    // The save question; true unless the answer was Yes and the save failed.
    bool AskToSave();
    void CloseReport();
    void SaveForSessionEnd();
    void OnHelp();
    void OnSubmit();
    // Runs the submission window; the result code is 0 unless it ended by itself.
    int RunSubmissionWindow(int mode, std::string& message);
    void SetIcons();
    // At start: offers the changes a session that ended abnormally left; true when the
    // record now holds them.
    bool OfferSavepoint();
    // Removes the savepoint and stops a pending write.
    void DropSavepoint();

    ReportRecord m_record;
    bool m_bModified = false;
    bool m_bPagesInitialising = true;
    bool m_bSubmitPressed = false;
    int m_nCurrentPage = -1;

    CMainDlg m_customerPage;
    CGeneralDlg m_generalPage;
    CHardwareDlg m_hardwarePage;
    CSoftwareDlg m_softwarePage;
    CPerformanceDlg m_performancePage;
    CGenericChildDialog* m_pages[kReportPageCount];
    bool m_bPageCreated[kReportPageCount] = {};

    HICON m_hIcon = nullptr;  // shared resource icon: not destroyed
    IconHandle m_smallIcon;
    CThemeHelper m_themeHelper;
    CPageArea m_pageArea;  // scrolls the pages where the window does not fit the screen
    CThemedButton m_btnSave;
    CThemedButton m_btnSubmit;
    CThemedButton m_btnHelp;
    CThemedButton m_btnClose;
};
