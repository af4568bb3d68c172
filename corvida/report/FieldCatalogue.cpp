/*
 * Joins each field definition from ReportFieldDefs with the dialog controls that show it, and
 * checks a ReportRecord for completeness. Question fields get their controls from their page's row
 * in kQuestionPages, as base id plus question number; every other field gets them from
 * kFieldControls by key. ReportFields builds the joined list once, on first use. FindField,
 * FindMissingMandatoryField and PassesSubmitChecks all walk it in definition order, so that order
 * decides which missing field is reported first.
 */
#include "FieldCatalogue.h"

#include "Text.h"
#include "resource.h"

#include <cstdlib>
#include <cstring>

// Every question slot of the record, Q1 to Q7, of the group named by `prefix`.
#define QUESTION_TEXTS(prefix)                                                                          \
    {&ReportRecord::prefix##Q1Text, &ReportRecord::prefix##Q2Text, &ReportRecord::prefix##Q3Text,        \
     &ReportRecord::prefix##Q4Text, &ReportRecord::prefix##Q5Text, &ReportRecord::prefix##Q6Text,        \
     &ReportRecord::prefix##Q7Text}
// Pointers to the answer members of the same seven slots, in the same order as the text pointers.
#define QUESTION_ANSWERS(prefix)                                                                        \
    {&ReportRecord::prefix##Q1YN, &ReportRecord::prefix##Q2YN, &ReportRecord::prefix##Q3YN,              \
     &ReportRecord::prefix##Q4YN, &ReportRecord::prefix##Q5YN, &ReportRecord::prefix##Q6YN,              \
     &ReportRecord::prefix##Q7YN}

// One row per question group: the group, the page dialog, its count of question rows, the base ids
// of labels, texts, Yes and No buttons and marks, two flags, and the text and answer slots Q1 to
// Q7.
const QuestionPageInfo kQuestionPages[kQuestionGroupCount] = {
    {&kQuestionGroups[GroupGeneralIndex], IDD_GENERAL_PAGE, 7, IDC_GENERAL_LABEL_BASE, IDC_GENERAL_TEXT_BASE,
     IDC_GENERAL_YES_BASE, IDC_GENERAL_NO_BASE, IDC_GENERAL_MARK_BASE, true, false, QUESTION_TEXTS(General),
     QUESTION_ANSWERS(General)},
    {&kQuestionGroups[GroupHardwareIndex], IDD_HARDWARE_PAGE, 8, IDC_HARDWARE_LABEL_BASE, IDC_HARDWARE_TEXT_BASE,
     IDC_HARDWARE_YES_BASE, IDC_HARDWARE_NO_BASE, IDC_HARDWARE_MARK_BASE, false, true, QUESTION_TEXTS(Hardware),
     QUESTION_ANSWERS(Hardware)},
    {&kQuestionGroups[GroupSoftwareIndex], IDD_SOFTWARE_PAGE, 8, IDC_SOFTWARE_LABEL_BASE, IDC_SOFTWARE_TEXT_BASE,
     IDC_SOFTWARE_YES_BASE, IDC_SOFTWARE_NO_BASE, IDC_SOFTWARE_MARK_BASE, false, true, QUESTION_TEXTS(Software),
     QUESTION_ANSWERS(Software)},
    {&kQuestionGroups[GroupPerformanceIndex], IDD_PERFORMANCE_PAGE, 8, IDC_PERFORMANCE_LABEL_BASE,
     IDC_PERFORMANCE_TEXT_BASE, IDC_PERFORMANCE_YES_BASE, IDC_PERFORMANCE_NO_BASE, IDC_PERFORMANCE_MARK_BASE, false,
     true, QUESTION_TEXTS(Performance), QUESTION_ANSWERS(Performance)},
};

#undef QUESTION_TEXTS
#undef QUESTION_ANSWERS

namespace {

// Pairs a field key with its controls; JoinFields finds a row by exact, case-sensitive comparison
// of the key.
struct FieldControlsRow {
    const char* key;
    FieldControls controls;
};

// The customer page's controls, by name. The question fields' controls follow from their
// page's row in kQuestionPages.
const FieldControlsRow kFieldControls[] = {
    {"CustomerName", IDC_CUSTOMER_NAME, 0, IDC_CUSTOMER_NAME, nullptr, false, &ReportRecord::CustomerName, nullptr, IDC_MARK_NAME, true, true, true},
    {"CustomerID", IDC_CUSTOMER_ID, 0, IDC_CUSTOMER_ID, nullptr, false, &ReportRecord::CustomerID, nullptr, IDC_MARK_ID, true, true, false},
    {"CustomerSONumber", IDC_SO_NUMBER, 0, IDC_SO_NUMBER, nullptr, false, &ReportRecord::CustomerSONumber, nullptr, IDC_MARK_SO, true, true, false},
    {"CustomerRegion", IDC_REGION, 0, IDC_REGION, "REGIONS", false, &ReportRecord::CustomerRegion, nullptr, IDC_MARK_REGION, true, false, true},
    {"ProductType", IDC_PRODUCT, 0, IDC_PRODUCT, nullptr, false, &ReportRecord::ProductType, nullptr, IDC_MARK_PRODUCT, false, true, true},
    {"ProductSerialNumber", IDC_SERIAL_DETECTED, IDC_SERIAL_TYPED, IDC_SERIAL_TYPED, nullptr, false, &ReportRecord::ProductSerialNumber, nullptr, IDC_MARK_SERIAL, true, true, true},
    {"ProductExposureHeadType", IDC_EXPOSURE_HEAD, 0, IDC_EXPOSURE_HEAD, "Exposure Head Type", true, &ReportRecord::ProductExposureHeadType, nullptr, IDC_MARK_EXPOSURE, true, false, true},
    {"ProductAutomationType", IDC_AUTOMATION_TYPE, 0, IDC_AUTOMATION_TYPE, "Automation Type", true, &ReportRecord::ProductAutomationType, nullptr, IDC_MARK_AUTOMATION, true, false, true},
    {"ProductWorkflowType", IDC_WORKFLOW_TYPE, 0, IDC_WORKFLOW_TYPE, "Workflow Type", false, &ReportRecord::ProductWorkflowType, nullptr, IDC_MARK_WORKFLOW, true, false, true},
    {"ProductWorkflowSoftwareVersion", IDC_WORKFLOW_VERSION, 0, IDC_WORKFLOW_VERSION, nullptr, false, &ReportRecord::ProductWorkflowSoftwareVersion, nullptr, IDC_MARK_VERSION, true, true, false},
    {"InstallationStart", IDC_START_DATE, 0, IDC_START_DATE, nullptr, false, &ReportRecord::InstallationStart, nullptr, IDC_MARK_START, false, false, true},
    {"InstallationEnd", IDC_END_DATE, 0, IDC_END_DATE, nullptr, false, &ReportRecord::InstallationEnd, nullptr, IDC_MARK_END, false, false, true},
    {"InstallationDuration", IDC_DURATION, 0, IDC_DURATION, nullptr, false, &ReportRecord::InstallationDuration, nullptr, IDC_MARK_DURATION, true, false, true},
    {"InstallationTeamMember1", IDC_MEMBER1, 0, IDC_MEMBER1, nullptr, false, &ReportRecord::InstallationTeamMember1, nullptr, IDC_MARK_MEMBER1, true, true, true},
    {"InstallationTeamMember2", IDC_MEMBER2, 0, IDC_MEMBER2, nullptr, false, &ReportRecord::InstallationTeamMember2, nullptr, IDC_MARK_MEMBER2, true, true, false},
    {"InstallationTeamMember3", IDC_MEMBER3, 0, IDC_MEMBER3, nullptr, false, &ReportRecord::InstallationTeamMember3, nullptr, IDC_MARK_MEMBER3, true, true, false},
    {"InstallationTeamMember1DoneFlag", IDC_DONE1, 0, IDC_DONE1, nullptr, false, &ReportRecord::InstallationTeamMember1DoneFlag, nullptr, 0, false, false, false},
    {"InstallationTeamMember2DoneFlag", IDC_DONE2, 0, IDC_DONE2, nullptr, false, &ReportRecord::InstallationTeamMember2DoneFlag, nullptr, 0, false, false, false},
    {"InstallationTeamMember3DoneFlag", IDC_DONE3, 0, IDC_DONE3, nullptr, false, &ReportRecord::InstallationTeamMember3DoneFlag, nullptr, 0, false, false, false},
    {"InstallationSummary", IDC_SUMMARY, 0, IDC_SUMMARY, nullptr, false, &ReportRecord::InstallationSummary, nullptr, IDC_MARK_SUMMARY, true, false, false},
};

// Question n of a page: its text edit, "Yes" and "No" buttons are the page's base ids + n;
// a missing answer puts the focus into the text edit.
FieldControls QuestionControls(const QuestionPageInfo& page, const ReportFieldDef& def)
{
    // Question numbers start at 1 and the slot arrays at 0, hence n - 1. Example: question 3 on a
    // page whose edit base is 1000 gets focus control 1003 and slot Q3.
    const int n = def.question;
    FieldControls controls{};
    controls.focusControl = page.editBase + n;
    // A Yes/No question is shown by two buttons and stores into its answer slot. Any other kind
    // uses the text edit and text slot. The zero-initialised struct leaves the unused pointer null
    // and secondControl 0.
    if (def.kind == FieldKind::YesNo) {
        controls.control = page.yesBase + n;
        controls.secondControl = page.noBase + n;
        controls.answer = page.answers[n - 1];
    } else {
        controls.control = page.editBase + n;
        controls.text = page.texts[n - 1];
    }
    return controls;
}

// Linear search by group name: the first page whose group matches wins, and nullptr is returned
// when none does.
const QuestionPageInfo* PageOfGroup(const char* group)
{
    for (const QuestionPageInfo& page : kQuestionPages)
        if (std::strcmp(page.group->group, group) == 0)
            return &page;
    return nullptr;
}

// The portable rows, each joined with its controls. A field without controls is a
// programming error that every start would meet at once.
std::vector<FieldInfo> JoinFields()
{
    std::vector<FieldInfo> fields;
    fields.reserve(ReportFieldDefs().size());
    for (const ReportFieldDef& def : ReportFieldDefs()) {
        // A non-zero question number marks a question field. Its page must exist, and the number
        // must fit both the page's rows and the slot arrays, because the slots are indexed by it.
        if (def.question != 0) {
            const QuestionPageInfo* page = PageOfGroup(def.group);
            if (page == nullptr || def.question > page->rows || def.question > kQuestionSlots)
                std::abort();
            fields.push_back(FieldInfo{def, QuestionControls(*page, def)});
            continue;
        }
        // The scan runs to the end, so if a key were listed twice, the last row would win.
        const FieldControlsRow* row = nullptr;
        for (const FieldControlsRow& candidate : kFieldControls)
            if (std::strcmp(candidate.key, def.key) == 0)
                row = &candidate;
        // Each definition that is not a question needs a row in kFieldControls; adding one without
        // a row aborts on the first call to ReportFields.
        if (row == nullptr)
            std::abort();
        fields.push_back(FieldInfo{def, row->controls});
    }
    return fields;
}

}  // namespace

const std::vector<FieldInfo>& ReportFields()
{
    // A function-local static is initialised once, even with concurrent first callers; any abort
    // from JoinFields therefore happens on this first call.
    static const std::vector<FieldInfo> fields = JoinFields();
    return fields;
}

const FieldInfo* FindField(const std::string& key)
{
    // Linear scan with exact comparison; an unknown key gives nullptr.
    for (const FieldInfo& field : ReportFields())
        if (key == field.key)
            return &field;
    return nullptr;
}

bool IsFieldFilled(const FieldInfo& field, const ReportRecord& record)
{
    // Yes/No fields read the answer member and all others the text member, through the member
    // pointers joined in JoinFields. Whether a text counts as filled is left to IsTextFilled,
    // which also receives the field.
    if (field.kind == FieldKind::YesNo)
        return IsAnswerGiven(record.*field.answer);
    return IsTextFilled(field, record.*field.text);
}

MissingField FindMissingMandatoryField(const ReportRecord& record)
{
    MissingField result;
    // Stops at the first mandatory field that is not filled and reports its page, focus control
    // and key, so the caller can switch to that page and focus the control. With nothing missing,
    // the default-constructed result is returned.
    for (const FieldInfo& field : ReportFields()) {
        if (!field.mandatory || IsFieldFilled(field, record))
            continue;
        result.missing = true;
        result.page = field.page;
        result.control = field.focusControl;
        result.key = field.key;
        break;
    }
    return result;
}

bool IsMakerName(const std::string& name)
{
    // The whole name is compared after lowercasing, so any casing of the fixed name matches, but a
    // name with extra text or spaces does not.
    return ToLower(name) == "velmora";
}

bool PassesSubmitChecks(const ReportRecord& record)
{
    // A report is refused when the customer name is the fixed name or any mandatory field is
    // empty. The name check runs first, so a refused name skips the field scan.
    return !IsMakerName(record.CustomerName) && !FindMissingMandatoryField(record).missing;
}
