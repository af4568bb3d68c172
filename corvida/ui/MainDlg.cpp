/*
 * The customer page of the report. Most of its controls are driven by the rows of ReportFields
 * whose page is PageCustomer. Each edit is copied into the host's record and refreshes a red
 * missing-field marker, which also marks the report modified once the host has finished
 * initialising. LoadPage fills the controls from the record with m_bLoading set, and OnCommand and
 * OnNotify ignore the change notifications this causes. The name, the two serial boxes, the
 * summary and the dates have their own handlers. Typing one fixed customer ID rewrites the report
 * file with test values and reloads the page.
 */
#include "MainDlg.h"

#include "Dates.h"
#include "FieldCatalogue.h"
#include "FileTree.h"
#include "Identification.h"
#include "PageLogic.h"
#include "ReportStore.h"
#include "Text.h"
#include "ToolConfig.h"
#include "resource.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>

namespace {
// The rows of the field table that this page shows, in table order.
template <typename F>
void ForEachPageField(F visit)
{
    // Calls ReportFields() on each pass and visits the rows in table order.
    for (std::size_t i = 0; i < ReportFields().size(); ++i)
        if (ReportFields()[i].page == PageCustomer)
            visit(ReportFields()[i]);
}

// The row of this page that `control` shows and `fits` accepts; nullptr when none does.
template <typename Fits>
const FieldInfo* PageFieldOf(int control, Fits fits)
{
    // When several rows match, the last one in table order wins.
    const FieldInfo* found = nullptr;
    ForEachPageField([&](const FieldInfo& field) {
        if (field.control == control && fits(field))
            found = &field;
    });
    return found;
}

// Fields whose controls the page handles by hand (name check, two serial boxes, line
// breaks); the others follow the table's kind.
bool IsHandledByHand(const FieldInfo& field)
{
    const int control = field.control;
    // These controls are excluded from the table-driven handling in OnCommand and LoadPage.
    return control == IDC_CUSTOMER_NAME || control == IDC_SERIAL_DETECTED || control == IDC_SUMMARY;
}

// A plain text field whose edits go straight into the record and its marker.
bool IsPlainText(const FieldInfo& field)
{
    // Only rows that pass this test reach the generic EN_CHANGE path; any other edit notification
    // is reported as unhandled.
    return field.kind == FieldKind::Text && field.markerFollows && !IsHandledByHand(field);
}

std::string& FieldText(ReportRecord& record, const FieldInfo& field)
{
    // `field.text` is a pointer to a string member of ReportRecord, so the result is a reference
    // into the record itself.
    return record.*(field.text);
}

void SetFieldText(ReportRecord& record, const FieldInfo& field, const std::string& value)
{
    // Every table-driven write goes through FitToCapacity before it is stored.
    record.*(field.text) = FitToCapacity(field, value);
}

// The test fill's values that differ from the rule of their kind (TestFillValue).
const struct {
    // Matched against FieldInfo::key with strcmp in TestFillValue; these values take priority over
    // the rule for the row's kind.
    const char* key;
    const char* value;
} kTestFillValues[] = {
    {"CustomerName", "Aldera 800"},
    {"CustomerID", "90521"},
    {"ProductType", "Aldera 800"},
    {"InstallationDuration", "34"},
};

// The test fill's answer per question group, in page order: General and Software Yes,
// Hardware and Performance 0 (shown as No).
const char* const kTestFillAnswers[kQuestionGroupCount] = {"1", "0", "1", "0"};

void SetFieldText(ReportRecord& record, const char* key, const std::string& value)
{
    // An unknown key, or a row without a text member, is ignored.
    const FieldInfo* field = FindField(key);
    if (field != nullptr && field->text != nullptr)
        SetFieldText(record, *field, value);
}
}  // namespace

CMainDlg::CMainDlg(CReportHost& host) : CGenericChildDialog(IDD_MAIN_PAGE, host)
{
    // The map is keyed by marker id, so rows that share an id share one static; a later row
    // replaces the object made for the earlier one.
    ForEachPageField([this](const FieldInfo& field) {
        if (field.marker != 0)
            m_markers[field.marker] = std::make_unique<CColorStatic>();
    });
}

CMainDlg::~CMainDlg() = default;

BOOL CMainDlg::OnInitDialog()
{
    // The markers must be attached before LoadPage, because SetAllMarkers draws on them.
    for (auto& marker : m_markers)
        AttachColorStatic(marker.first, *marker.second);
    ForEachPageField([this](const FieldInfo& field) {
        if (!field.oneLine)
            return;
        // One-line rows are limited to 255 characters in both their first and second control.
        SendMessageA(Item(field.control), EM_LIMITTEXT, 255, 0);
        if (field.secondControl != 0)
            SendMessageA(Item(field.secondControl), EM_LIMITTEXT, 255, 0);
    });
    SendMessageA(Item(IDC_SUMMARY), EM_LIMITTEXT, 1024, 0);
    // The initial fill is not an edit. The host leaves its initialising state and the modified
    // flag is cleared. FALSE keeps the dialog manager from setting the focus.
    LoadPage();
    m_host.SetPagesInitialising(false);
    m_host.SetModified(false);
    return FALSE;
}

void CMainDlg::FillLists()
{
    const std::string& product = m_host.Record().ProductType;
    ForEachPageField([&](const FieldInfo& field) {
        if (field.kind != FieldKind::Choice)
            return;
        // The section read depends on the product type only for rows marked `listPerProduct`.
        ChoiceList list = FillChoiceList(ChoiceListSection(field.listSection, field.listPerProduct, product));
        HWND combo = Item(field.control);
        SendMessageA(combo, CB_RESETCONTENT, 0, 0);
        for (const std::string& entry : list.entries)
            SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        // A list that does not apply shows its first entry and is disabled.
        if (!list.applicable)
            SendMessageA(combo, CB_SETCURSEL, 0, 0);
        EnableWindow(combo, list.applicable ? TRUE : FALSE);
    });
}

std::vector<std::string> CMainDlg::ListEntries(int id) const
{
    std::vector<std::string> entries;
    HWND combo = Item(id);
    // CB_ERR (-1) from a failed count leaves the loop empty.
    int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        int length = static_cast<int>(SendMessageA(combo, CB_GETLBTEXTLEN, i, 0));
        // One extra byte for the terminator. A negative (error) length is treated as 0, and the
        // string is trimmed back afterwards.
        std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
        SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
        text.resize(static_cast<size_t>(length > 0 ? length : 0));
        entries.push_back(text);
    }
    return entries;
}

std::string CMainDlg::ListShownText(int id) const
{
    HWND combo = Item(id);
    int index = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
    // With no selection (CB_ERR) the shown text is empty.
    if (index < 0)
        return std::string();
    std::vector<std::string> entries = ListEntries(id);
    // Reads all entries to find one; an index beyond the list also gives an empty string.
    return index < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(index)] : std::string();
}

void CMainDlg::SelectListEntries()
{
    ReportRecord& record = m_host.Record();
    ForEachPageField([&](const FieldInfo& field) {
        if (field.kind != FieldKind::Choice)
            return;
        std::vector<std::string> entries = ListEntries(field.control);
        // With more than one entry, the stored value is selected when found; otherwise the last
        // placeholder entry, otherwise entry 0. Example: entries {"X", "Y"} with a stored "Z" and
        // no placeholder select index 0.
        if (entries.size() > 1) {
            int index = FindChoiceEntry(entries, FieldText(record, field));
            if (index < 0) {
                for (size_t i = 0; i < entries.size(); ++i)
                    if (entries[i] == kSelectPlaceholder)
                        index = static_cast<int>(i);
            }
            SendMessageA(Item(field.control), CB_SETCURSEL, static_cast<WPARAM>(index < 0 ? 0 : index), 0);
        } else {
            // A list with one entry or none stores "." in the record instead of a selection.
            SetFieldText(record, field, ".");
        }
    });
}

void CMainDlg::LoadPage()
{
    m_bLoading = true;
    ReportRecord& record = m_host.Record();
    // IdentifyProduct's result decides which of the two serial boxes is visible.
    bool typed = IdentifyProduct(record);
    ShowItem(IDC_SERIAL_TYPED, typed);
    ShowItem(IDC_SERIAL_DETECTED, !typed);
    // The lists must be filled before SelectListEntries reads their entries back.
    FillLists();

    ForEachPageField([&](const FieldInfo& field) {
        // The name is hand-handled but loaded here; the summary and the serial boxes are filled
        // below.
        if (field.kind == FieldKind::Text && (field.control == IDC_CUSTOMER_NAME || !IsHandledByHand(field)))
            SetItemText(field.control, FieldText(record, field));
    });
    // The record keeps the summary with encoded line breaks; the edit shows them decoded.
    SetItemText(IDC_SUMMARY, DecodeLineBreaks(record.InstallationSummary));
    SelectListEntries();

    // Both boxes show the serial without kTypedSerialPrefix; OnTypedSerialChanged adds it back.
    std::string serial = StripTypedSerialPrefix(record.ProductSerialNumber);
    SetItemText(IDC_SERIAL_DETECTED, serial);
    SetItemText(IDC_SERIAL_TYPED, serial);

    // The stored dates are parsed into m_start and m_end, shown in the pickers, then written back
    // to the record in the form FormatAndCheckDates gives (true for the start text, false for the
    // end text).
    ParseStoredDate(record.InstallationStart, m_start);
    ParseStoredDate(record.InstallationEnd, m_end);
    SendMessageA(Item(IDC_START_DATE), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&m_start));
    SendMessageA(Item(IDC_END_DATE), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&m_end));
    std::string text;
    FormatAndCheckDates(m_start, m_end, true, text);
    record.InstallationStart = text;
    FormatAndCheckDates(m_start, m_end, false, text);
    record.InstallationEnd = text;

    ForEachPageField([&](const FieldInfo& field) {
        // A done box is checked only when the stored text is exactly "true".
        if (field.kind == FieldKind::DoneFlag)
            SetCheck(field.control, FieldText(record, field) == "true");
    });
    // Markers are set after loading ends. They still mark the report modified only if the host has
    // left its initialising state.
    m_bLoading = false;
    SetAllMarkers();
}

void CMainDlg::SetAllMarkers()
{
    ForEachPageField([this](const FieldInfo& field) {
        if (!field.markerFollows)
            return;
        // Choice rows are judged by the text the combo shows, not by the record.
        if (field.control == IDC_CUSTOMER_NAME) {
            UpdateNameMarker();
        } else if (field.kind == FieldKind::Choice) {
            UpdateFieldMarker(ListShownText(field.control), field.marker);
        } else {
            UpdateFieldMarker(GetItemText(field.control), field.marker);
            // The serial number's typed box comes second, so it decides.
            if (field.secondControl != 0)
                UpdateFieldMarker(GetItemText(field.secondControl), field.marker);
        }
    });
}

void CMainDlg::UpdateFieldMarker(const std::string& value, int marker)
{
    auto found = m_markers.find(marker);
    if (found != m_markers.end())
        ShowMissingMarker(*found->second, MarkerShowsAsterisk(value));
    // Every marker refresh after initialisation counts as an edit, even when the value came back
    // unchanged.
    if (!m_host.IsPagesInitialising())
        m_host.SetModified(true);
}

void CMainDlg::UpdateNameMarker()
{
    std::string name = GetItemText(IDC_CUSTOMER_NAME);
    // A name that IsMakerName accepts is judged as empty, so its marker shows it as missing.
    UpdateFieldMarker(IsMakerName(name) ? std::string() : name, IDC_MARK_NAME);
}

void CMainDlg::SetItemTextQuietly(int id, const std::string& text)
{
    // Saves and restores m_bLoading instead of clearing it, so a call made during LoadPage keeps
    // the flag set. The EN_CHANGE this text causes is ignored, and the caret moves to the end.
    bool loading = m_bLoading;
    m_bLoading = true;
    SetItemText(id, text);
    SendMessageA(Item(id), EM_SETSEL, text.size(), text.size());
    m_bLoading = loading;
}

bool CMainDlg::RefusedCharacter(const std::string& typed)
{
    const InvalidCharacter invalid = FindInvalidCharacter(typed, false);
    if (!invalid.character)
        return false;
    MessageBoxA(m_hWnd, InvalidCharacterMessage(invalid.character).c_str(), "Error", MB_OK | MB_ICONSTOP);
    return true;
}

void CMainDlg::OnCustomerNameChanged()
{
    ReportRecord& record = m_host.Record();
    std::string previous = record.CustomerName;
    std::string name = GetItemText(IDC_CUSTOMER_NAME);
    // On refusal the box goes back to the record's previous name and the record is left unchanged.
    if (RefusedCharacter(name)) {
        SetItemTextQuietly(IDC_CUSTOMER_NAME, previous);
        return;
    }
    // Stored through the key lookup, so FitToCapacity applies. The unfitted name is written back
    // together with the product type.
    SetFieldText(record, "CustomerName", name);
    UpdateNameMarker();
    WriteBackCustomerName(record.ProductType, name);
}

void CMainDlg::OnTypedSerialChanged()
{
    ReportRecord& record = m_host.Record();
    std::string previous = record.ProductSerialNumber;
    std::string typed = GetItemText(IDC_SERIAL_TYPED);
    if (RefusedCharacter(typed)) {
        // Both serial boxes are reset, because either may be the visible one.
        std::string shown = StripTypedSerialPrefix(previous);
        SetItemTextQuietly(IDC_SERIAL_DETECTED, shown);
        SetItemTextQuietly(IDC_SERIAL_TYPED, shown);
        return;
    }
    // The typed serial is stored with kTypedSerialPrefix; its marker is judged on the trimmed
    // text, without the prefix.
    SetFieldText(record, "ProductSerialNumber", std::string(kTypedSerialPrefix) + typed);
    UpdateFieldMarker(Trim(typed), IDC_MARK_SERIAL);
}

void CMainDlg::OnDateChanged(int id)
{
    bool start = id == IDC_START_DATE;
    SYSTEMTIME previous = start ? m_start : m_end;
    // Both pickers are read even though only one changed, because FormatAndCheckDates checks the
    // pair.
    SYSTEMTIME newStart = m_start, newEnd = m_end;
    SendMessageA(Item(IDC_START_DATE), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&newStart));
    SendMessageA(Item(IDC_END_DATE), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&newEnd));
    std::string text;
    // Only the side that changed is written to the record and kept in m_start or m_end.
    if (FormatAndCheckDates(newStart, newEnd, start, text)) {
        SetFieldText(m_host.Record(), start ? "InstallationStart" : "InstallationEnd", text);
        (start ? m_start : m_end) = start ? newStart : newEnd;
    } else {
        MessageBoxA(m_hWnd, kDateRefused, "Confirmation", MB_OK | MB_ICONSTOP);
        bool loading = m_bLoading;
        m_bLoading = true;
        // The picker returns to its previous date with m_bLoading set, so OnNotify ignores the
        // notification this causes.
        SendMessageA(Item(id), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&previous));
        m_bLoading = loading;
    }
    // The report is marked modified even when the new date was refused.
    m_host.SetModified(true);
}

bool CMainDlg::OnCommand(int id, int code, HWND)
{
    ReportRecord& record = m_host.Record();
    if (code == EN_CHANGE) {
        // While loading, change notifications are swallowed but still reported as handled.
        if (m_bLoading)
            return true;
        switch (id) {
        case IDC_CUSTOMER_NAME:
            OnCustomerNameChanged();
            return true;
        case IDC_SERIAL_TYPED:
            OnTypedSerialChanged();
            return true;
        case IDC_SERIAL_DETECTED:
            // The detected box is stored without kTypedSerialPrefix, unlike the typed box.
            SetFieldText(record, "ProductSerialNumber", GetItemText(IDC_SERIAL_DETECTED));
            UpdateFieldMarker(GetItemText(IDC_SERIAL_DETECTED), IDC_MARK_SERIAL);
            return true;
        case IDC_SUMMARY:
            SetFieldText(record, "InstallationSummary", EncodeLineBreaks(GetItemText(IDC_SUMMARY)));
            UpdateFieldMarker(GetItemText(IDC_SUMMARY), IDC_MARK_SUMMARY);
            return true;
        default:
            break;
        }
        // Any other edit is looked up in the table; controls that are not plain text return false.
        const FieldInfo* changed = PageFieldOf(id, IsPlainText);
        if (changed == nullptr)
            return false;
        std::string text = GetItemText(id);
        SetFieldText(record, *changed, text);
        UpdateFieldMarker(text, changed->marker);
        // This one customer ID starts TestFill, which replaces the whole report with test values.
        if (id == IDC_CUSTOMER_ID && text == "90521")
            TestFill();
        return true;
    }
    if (code == CBN_SELCHANGE) {
        const FieldInfo* changed =
            PageFieldOf(id, [](const FieldInfo& field) { return field.kind == FieldKind::Choice; });
        if (changed == nullptr)
            return false;
        std::string text = ListShownText(id);
        SetFieldText(record, *changed, text);
        UpdateFieldMarker(text, changed->marker);
        return true;
    }
    if (code == BN_CLICKED) {
        const FieldInfo* clicked =
            PageFieldOf(id, [](const FieldInfo& field) { return field.kind == FieldKind::DoneFlag; });
        if (clicked == nullptr)
            return false;
        // The done flag is stored as the text "true" or "false".
        SetFieldText(record, *clicked, IsChecked(id) ? "true" : "false");
        m_host.SetModified(true);
        return true;
    }
    return false;
}

bool CMainDlg::OnNotify(int id, NMHDR* header, LRESULT& result)
{
    // Picker changes during loading are not handled as edits but are still reported as handled.
    if (header->code == DTN_DATETIMECHANGE && (id == IDC_START_DATE || id == IDC_END_DATE)) {
        if (!m_bLoading)
            OnDateChanged(id);
        result = 0;
        return true;
    }
    return false;
}

void CMainDlg::FindFirstMissingField()
{
    ReportRecord& record = m_host.Record();
    bool focused = false;
    ForEachPageField([&](const FieldInfo& field) {
        // Finds the first row, in table order, whose record text is empty. The focus goes to that
        // row's `focusControl`, which can differ from its `control`.
        if (!focused && field.focusWhenEmpty && FieldText(record, field).empty()) {
            FocusItem(field.focusControl);
            focused = true;
        }
    });
}

bool CMainDlg::TestFillValue(const FieldInfo& field, std::string& value) const
{
    for (const auto& fixed : kTestFillValues) {
        if (std::strcmp(fixed.key, field.key) == 0) {
            value = fixed.value;
            return true;
        }
    }
    switch (field.kind) {
    case FieldKind::Date:
        return false;  // the reload gives both pickers the current date
    case FieldKind::Choice:
        value = ListShownText(field.control);
        return true;
    case FieldKind::DoneFlag:
        value = "true";
        return true;
    case FieldKind::YesNo:
        // Indexed from PageGeneral, so a YesNo row on PageGeneral takes kTestFillAnswers[0].
        value = kTestFillAnswers[field.page - PageGeneral];
        return true;
    case FieldKind::Text:
        // Text rows on this page get "90521-test"; text rows on the other pages are emptied.
        value = field.page == PageCustomer ? "90521-test" : "";
        return true;
    }
    return false;
}

void CMainDlg::TestFill()
{
    // Each list with more than one entry selects its first entry that is not the placeholder. A
    // list with one entry keeps its selection.
    ForEachPageField([this](const FieldInfo& field) {
        if (field.kind != FieldKind::Choice)
            return;
        std::vector<std::string> entries = ListEntries(field.control);
        for (size_t i = 0; i < entries.size() && entries.size() > 1; ++i) {
            if (entries[i] != kSelectPlaceholder) {
                SendMessageA(Item(field.control), CB_SETCURSEL, i, 0);
                break;
            }
        }
    });
    CreateFolderPath(kReportFolder);
    // The folder is created first; the report file is then truncated.
    WriteWholeFile(kReportFile, "");  // a new, empty report

    const std::string file = kReportFile;
    WriteReportValue("Version", "INIVersion", GetToolConfigVersion(), file);
    std::string value;
    // Covers every row of the table, on all five pages, not just this one.
    for (const FieldInfo& field : ReportFields())
        if (TestFillValue(field, value))
            WriteReportValue(field.group, field.key, value, file);
    // The record is replaced by the file; the reload shows it (without running the fill
    // again: the page's own writes are not edits).
    LoadReport(m_host.Record());
    LoadPage();
}
