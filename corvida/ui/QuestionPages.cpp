/*
 * Runs one question page. The constructor derives each row's control ids from the page table's
 * bases and looks up the record fields for the group's questions. OnInitDialog fills the controls
 * from the host's record, and OnCommand writes edits and Yes/No clicks back into that record
 * through member pointers. Each change refreshes the row's marker. The m_bLoading flag keeps the
 * page's own filling of its controls from being taken as user edits.
 */
#include "QuestionPages.h"

#include "PageLogic.h"
#include "ReportStore.h"
#include "resource.h"

struct CQuestionPage::Row {
    int number = 0;
    int edit = 0, yes = 0, no = 0, marker = 0;
    const FieldInfo* text = nullptr;    // nullptr: the row maps to no field
    const FieldInfo* answer = nullptr;  // nullptr: no Yes/No (or no field)
    CColorStatic markerLabel;
};

CQuestionPage::CQuestionPage(const QuestionPageInfo& info, CReportHost& host)
    : CGenericChildDialog(info.templateId, host), m_info(info)
{
    // Rows are numbered from 1, so with an editBase of 1000 row 3 uses edit id 1003. Rows past the
    // group's question count get controls but no fields.
    for (int n = 1; n <= info.rows; ++n) {
        auto row = std::make_unique<Row>();
        row->number = n;
        row->edit = info.editBase + n;
        row->yes = info.yesBase + n;
        row->no = info.noBase + n;
        row->marker = info.markerBase + n;
        if (n <= info.group->questions) {
            row->text = FindField(QuestionTextKey(*info.group, n));
            row->answer = FindField(QuestionAnswerKey(*info.group, n));
        }
        m_rows.push_back(std::move(row));
    }
}

CQuestionPage::~CQuestionPage() = default;

BOOL CQuestionPage::OnInitDialog()
{
    // Set while the controls are filled, so that the EN_CHANGE and BN_CLICKED notifications this
    // causes are ignored by OnCommand.
    m_bLoading = true;
    ReportRecord& record = m_host.Record();
    for (auto& row : m_rows) {
        AttachColorStatic(row->marker, row->markerLabel);
        SendMessageA(Item(row->edit), EM_LIMITTEXT, 1024, 0);
        if (row->number <= m_info.group->questions)
            SetItemText(m_info.labelBase + row->number, m_info.group->texts[row->number - 1]);
    }
    // A second pass, so that every marker is attached before UpdateMarker paints any of them. A
    // stored -1 leaves both buttons unchecked, 1 checks Yes, and any other value checks No.
    for (auto& row : m_rows) {
        if (row->answer) {
            int value = record.*(row->answer->answer);
            if (value != -1) {
                SetCheck(row->yes, value == 1);
                SetCheck(row->no, value != 1);
            }
        }
        if (row->text) {
            SetItemText(row->edit, DecodeLineBreaks(record.*(row->text->text)));
            UpdateMarker(*row);
        }
    }
    m_bLoading = false;
    if (m_info.endsInitialisation) {
        m_host.SetModified(false);
        m_host.SetPagesInitialising(false);
    }
    return FALSE;
}

void CQuestionPage::UpdateMarker(const Row& row)
{
    m_host.UpdateQuestionMarker(const_cast<CColorStatic&>(row.markerLabel), IsChecked(row.yes), IsChecked(row.no));
}

bool CQuestionPage::OnCommand(int id, int code, HWND)
{
    for (auto& row : m_rows) {
        if (id == row->edit && code == EN_CHANGE) {
            if (m_bLoading || !row->text)
                return true;
            std::string text = EncodeLineBreaks(GetItemText(row->edit));
            m_host.Record().*(row->text->text) = FitToCapacity(*row->text, text);
            UpdateMarker(*row);
            return true;
        }
        if ((id == row->yes || id == row->no) && code == BN_CLICKED) {
            if (m_bLoading || !row->answer)
                return true;
            bool yes = id == row->yes;
            // 1 stands for Yes and 2 for No, the values OnInitDialog reads back.
            m_host.Record().*(row->answer->answer) = yes ? 1 : 2;
            if (m_info.clearsOtherButton) {
                SetCheck(yes ? row->yes : row->no, true);
                SetCheck(yes ? row->no : row->yes, false);
            }
            UpdateMarker(*row);
            return true;
        }
    }
    return false;
}

void CQuestionPage::FindFirstMissingField()
{
    const ReportRecord& record = m_host.Record();
    for (auto& row : m_rows) {
        // A negative answer counts as missing. The focus goes to that row's edit, and nothing
        // moves when every answer is set.
        if (row->answer && record.*(row->answer->answer) < 0) {
            FocusItem(row->edit);
            return;
        }
    }
}
