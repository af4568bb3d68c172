/*
 * Builds the report's single field table on first use: the 20 customer rows are copied, then, for
 * each question group in order, one Text row per question and one YesNo row per Yes/No answer (27
 * texts and 26 answers, 73 rows in all). Question keys are built strings that are kept in a deque
 * so that the rows' key pointers stay valid. FindFieldDef scans that table by key. IsTextFilled
 * and FitToCapacity apply a row's kind and capacity to a value.
 */
#include "ReportFields.h"

#include "Questions.h"

#include <deque>
#include <iterator>

namespace {

// The customer page's fields. The question fields follow from the question table
// (Questions.h): each group's texts, then its answers.
const ReportFieldDef kCustomerFieldDefs[] = {
    {"CustomerName", "GroupCustomer", FieldKind::Text, 256, true, PageCustomer, 0, "Customer Name"},
    {"CustomerID", "GroupCustomer", FieldKind::Text, 256, false, PageCustomer, 0, "Customer ID"},
    {"CustomerSONumber", "GroupCustomer", FieldKind::Text, 256, false, PageCustomer, 0, "SO Number"},
    {"CustomerRegion", "GroupCustomer", FieldKind::Choice, 256, true, PageCustomer, 0, "Region"},
    {"ProductType", "GroupProduct", FieldKind::Text, 256, true, PageCustomer, 0, "Product"},
    {"ProductSerialNumber", "GroupProduct", FieldKind::Text, 256, true, PageCustomer, 0, "Serial Number"},
    {"ProductExposureHeadType", "GroupProduct", FieldKind::Choice, 256, true, PageCustomer, 0, "Exposure Head Type"},
    {"ProductAutomationType", "GroupProduct", FieldKind::Choice, 256, true, PageCustomer, 0, "Automation Type"},
    {"ProductWorkflowType", "GroupProduct", FieldKind::Choice, 256, true, PageCustomer, 0, "Workflow Type"},
    {"ProductWorkflowSoftwareVersion", "GroupProduct", FieldKind::Text, 256, false, PageCustomer, 0, "Workflow Software Version"},
    {"InstallationStart", "GroupInstallation", FieldKind::Date, 256, false, PageCustomer, 0, "Installation Start"},
    {"InstallationEnd", "GroupInstallation", FieldKind::Date, 256, false, PageCustomer, 0, "Installation End"},
    {"InstallationDuration", "GroupInstallation", FieldKind::Text, 256, true, PageCustomer, 0, "Duration of Output Device Installation (days):"},
    {"InstallationTeamMember1", "GroupInstallation", FieldKind::Text, 256, true, PageCustomer, 0, "Name"},
    {"InstallationTeamMember2", "GroupInstallation", FieldKind::Text, 256, false, PageCustomer, 0, "Name"},
    {"InstallationTeamMember3", "GroupInstallation", FieldKind::Text, 256, false, PageCustomer, 0, "Name"},
    {"InstallationTeamMember1DoneFlag", "GroupInstallation", FieldKind::DoneFlag, 6, false, PageCustomer, 0, "Done"},
    {"InstallationTeamMember2DoneFlag", "GroupInstallation", FieldKind::DoneFlag, 6, false, PageCustomer, 0, "Done"},
    {"InstallationTeamMember3DoneFlag", "GroupInstallation", FieldKind::DoneFlag, 6, false, PageCustomer, 0, "Done"},
    {"InstallationSummary", "GroupInstallation", FieldKind::Text, 1026, false, PageCustomer, 0, "Installation Summary"},
};

// A question's free text holds 1024 characters, as its edit box does.
const int kQuestionTextCapacity = 1025;

// Built in place once: the rows point into `keys`, which must never move.
struct FieldTable {
    // Copying is deleted because a copy's rows would still point at the original's key strings.
    FieldTable();
    FieldTable(const FieldTable&) = delete;
    FieldTable& operator=(const FieldTable&) = delete;
    // std::deque::push_back leaves existing elements where they are, so each earlier c_str() stays
    // valid; a std::vector could reallocate and leave every earlier row pointing at freed memory.
    std::deque<std::string> keys;  // the question keys; a deque keeps its elements in place
    std::vector<ReportFieldDef> rows;
};

FieldTable::FieldTable() : rows(std::begin(kCustomerFieldDefs), std::end(kCustomerFieldDefs))
{
    // Within a group, all text rows come before its answer rows, which is the order
    // ReportFieldDefs promises for the report file.
    for (std::size_t g = 0; g < kQuestionGroupCount; ++g) {
        const QuestionGroupDef& group = kQuestionGroups[g];
        for (int n = 1; n <= group.questions; ++n) {
            keys.push_back(QuestionTextKey(group, n));
            // Question texts are optional, have no label, and carry their 1-based question number
            // so that the pages can match them to the question table.
            rows.push_back({keys.back().c_str(), group.group, FieldKind::Text, kQuestionTextCapacity, false,
                            group.page, n, ""});
        }
        for (int n = 1; n <= group.yesNo; ++n) {
            keys.push_back(QuestionAnswerKey(group, n));
            // Answers are mandatory with capacity 0, so FitToCapacity passes their values through
            // unchanged.
            rows.push_back({keys.back().c_str(), group.group, FieldKind::YesNo, 0, true, group.page, n, ""});
        }
    }
}

}  // namespace

const std::vector<ReportFieldDef>& ReportFieldDefs()
{
    // A function-local static is built once on the first call, and C++11 makes that first
    // initialisation thread-safe; later calls return the same rows.
    static const FieldTable table;
    return table.rows;
}

const char* const kSelectPlaceholder = " Select ...";

const ReportFieldDef* FindFieldDef(const std::string& key)
{
    // A linear, case-sensitive scan of about 73 rows; the first row with an equal key wins.
    for (const ReportFieldDef& field : ReportFieldDefs())
        if (key == field.key)
            return &field;
    return nullptr;
}

bool IsTextFilled(const ReportFieldDef& field, const std::string& value)
{
    if (value.empty())
        return false;
    // The check uses find, not equality, so a choice value that merely contains the placeholder
    // also counts as not filled.
    if (field.kind == FieldKind::Choice && value.find(kSelectPlaceholder) != std::string::npos)
        return false;
    return true;
}

std::string FitToCapacity(const ReportFieldDef& field, const std::string& value)
{
    // Keeps capacity - 1 characters for the terminating zero. With capacity 6, "false" (5) is kept
    // as it is and "abcdef" (6) becomes "abcde". A capacity of 0 or less, as on YesNo rows, never
    // cuts.
    if (field.capacity <= 0 || value.size() < static_cast<std::size_t>(field.capacity))
        return value;
    return value.substr(0, static_cast<std::size_t>(field.capacity) - 1);
}
