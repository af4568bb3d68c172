#pragma once
// The installation report's fields as data: keys, groups, kinds, capacities, mandatory
// flags and labels. Plain C++17, no platform calls: the report program and the support
// centre's inbox read the same table, so a key or a label exists once.
#include <cstddef>
#include <string>
#include <vector>

enum class FieldKind {
    Text,      // free text (one line, or multi-line where the page says so)
    Choice,    // text of a drop-down list entry; " Select ..." counts as not filled
    Date,      // yyyy-mm-dd
    DoneFlag,  // "true" / "false"
    YesNo,     // 32-bit answer: -1 not answered, 1 Yes, 2 No
};

// Tabs of the report program's main window, by index.
enum ReportPage {
    PageCustomer = 0,
    PageGeneral = 1,
    PageHardware = 2,
    PageSoftware = 3,
    PagePerformance = 4,
};

struct ReportFieldDef {
    const char* key;    // record member name, report-file key
    const char* group;  // report-file section
    FieldKind kind;
    int capacity;       // bytes including the terminating zero (0 for YesNo)
    bool mandatory;     // Submit refuses the report while it is not filled
    int page;           // ReportPage
    int question;       // 1..7 for question texts and answers, 0 otherwise
    const char* label;  // caption beside the control (customer page), "" otherwise
};

// Every field in use, in the order in which the report file holds them: the customer
// page's, then per question group (Questions.h) its texts and its answers.
const std::vector<ReportFieldDef>& ReportFieldDefs();

// The row of `key` (exact, case-sensitive), or nullptr.
const ReportFieldDef* FindFieldDef(const std::string& key);

// The placeholder entry of every choice list.
extern const char* const kSelectPlaceholder;  // " Select ..."

// Whether a text value counts as filled for its field: not empty, and for a choice not
// the placeholder.
bool IsTextFilled(const ReportFieldDef& field, const std::string& value);

// Whether an answer counts as given (0 or more).
inline bool IsAnswerGiven(int answer) { return answer >= 0; }

// A text field's value cut to what its capacity holds (capacity - 1 characters).
std::string FitToCapacity(const ReportFieldDef& field, const std::string& value);
