#pragma once
// The one table of the report's fields. The store, the mandatory-field search and the
// pages all walk it; nothing else lists the keys. Its question fields come from the
// question table (Questions.h) joined with the question pages' controls below.
#include "Questions.h"
#include "ReportFields.h"
#include "ReportRecord.h"

#include <cstddef>
#include <string>
#include <vector>

// The Win32 side of a field: the controls that show it and the record member that holds
// it. Joined to the portable field table (ReportFields.h): a customer-page field by its
// key, a question field by its group's row in kQuestionPages and its number.
struct FieldControls {
    int control;           // the control that shows it (edit, list, date picker,
                           // check box; for YesNo the "Yes" button)
    int secondControl;     // YesNo: the "No" button; serial number: the hidden editable
                           // edit; 0 otherwise
    int focusControl;      // where Submit puts the focus when the field is missing
    const char* listSection;  // Choice: section of .\Corvida.ini holding its entries
    bool listPerProduct;   // Choice: the section name is listSection + " " + product
    std::string ReportRecord::*text;  // member for every kind but YesNo
    int ReportRecord::*answer;        // member for YesNo
    // Customer page only (0 / false elsewhere):
    int marker;            // the "*" marker beside the field, 0 for none
    bool markerFollows;    // the marker is set from the shown value (the model's and the
                           // dates' markers keep what the template shows)
    bool oneLine;          // a one-line edit limited to 255 characters (both serial boxes)
    bool focusWhenEmpty;   // showing the page focuses the first empty one of these
};

struct FieldInfo : ReportFieldDef, FieldControls {};

// Question slots of each group in the record (Q1 to Q7).
constexpr int kQuestionSlots = 7;

// The Win32 side of a question group: its page's template and control ids, and the
// record's slots of its questions.
struct QuestionPageInfo {
    const QuestionGroupDef* group;
    int templateId;
    int rows;                    // rows in the template; rows beyond the group's questions
                                 // are hidden and inert
    int labelBase, editBase, yesBase, noBase, markerBase;  // control id of row n = base + n
    bool clearsOtherButton;      // Yes/No are separate groups: the page clears the other one
    bool endsInitialisation;     // first load clears "modified" and "pages initialising"
    std::string ReportRecord::*texts[kQuestionSlots];  // question n's text: texts[n - 1]
    int ReportRecord::*answers[kQuestionSlots];        // question n's answer: answers[n - 1]
};

// One per question group, in the order of kQuestionGroups.
extern const QuestionPageInfo kQuestionPages[kQuestionGroupCount];

// Every field in use, in the order in which the report file holds them.
const std::vector<FieldInfo>& ReportFields();

// The entry of `key` (exact, case-sensitive), or nullptr.
const FieldInfo* FindField(const std::string& key);

// Whether the field holds a value that Submit accepts: a non-empty text (choices: one
// that does not contain " Select ..."), or an answer of 0 or more.
bool IsFieldFilled(const FieldInfo& field, const ReportRecord& record);

struct MissingField {
    bool missing = false;
    int page = PageCustomer;  // tab index to show
    int control = 0;          // control to focus
    const char* key = nullptr;
};

// The first mandatory field (in file order, which is the order Submit checks them in)
// that is not filled, with the page and control to show.
MissingField FindMissingMandatoryField(const ReportRecord& record);

// The device maker's own name, which never counts as a customer name.
bool IsMakerName(const std::string& name);

// Whether a report passes the checks Submit makes before it sends: the customer is not
// the maker and every mandatory field is filled.
bool PassesSubmitChecks(const ReportRecord& record);
