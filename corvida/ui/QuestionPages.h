/*
 * Declares the one dialog class behind all four question pages; each subclass only picks its entry
 * from kQuestionPages, which the page keeps by reference, so that entry must outlive the page.
 */
#pragma once
// The four question pages: one implementation, driven by the question pages' table
// (kQuestionPages, FieldCatalogue.h).
#include "FieldCatalogue.h"
#include "GenericChildDialog.h"
#include "Widgets.h"

#include <memory>
#include <vector>

class CQuestionPage : public CGenericChildDialog {
public:
    CQuestionPage(const QuestionPageInfo& info, CReportHost& host);
    // Defined out of line, where Row is complete, as destroying a unique_ptr<Row> needs.
    ~CQuestionPage() override;

    void FindFirstMissingField() override;

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;

private:
    // A Row holds a CColorStatic, which cannot be copied, so rows are held through unique_ptr.
    struct Row;
    void UpdateMarker(const Row& row);

    const QuestionPageInfo& m_info;
    std::vector<std::unique_ptr<Row>> m_rows;
    // True only while OnInitDialog fills the controls.
    bool m_bLoading = false;
};

class CGeneralDlg : public CQuestionPage {
public:
    explicit CGeneralDlg(CReportHost& host) : CQuestionPage(kQuestionPages[GroupGeneralIndex], host) {}
};
class CHardwareDlg : public CQuestionPage {
public:
    explicit CHardwareDlg(CReportHost& host) : CQuestionPage(kQuestionPages[GroupHardwareIndex], host) {}
};
class CSoftwareDlg : public CQuestionPage {
public:
    explicit CSoftwareDlg(CReportHost& host) : CQuestionPage(kQuestionPages[GroupSoftwareIndex], host) {}
};
class CPerformanceDlg : public CQuestionPage {
public:
    explicit CPerformanceDlg(CReportHost& host) : CQuestionPage(kQuestionPages[GroupPerformanceIndex], host) {}
};
