/*
 * Tests the report field catalogue: a table of 73 fields, each with a key, a mandatory flag, a
 * kind and a member pointer into ReportRecord (answer for YesNo fields, text otherwise).
 * FindMissingMandatoryField walks that table in order and returns the first mandatory field that
 * is empty, with its page and the control to focus. workstation::CompleteReport gives a fully
 * filled record that each test breaks in one place, and the tests read and write fields through
 * the catalogue's member pointers.
 */
#include "FieldCatalogue.h"
#include "Workstation.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A duplicate key makes set::insert return false in its second member, which fails the expectation
// for that key.
TEST(FieldCatalogue, KeysAreUniqueAndThirtyFiveAreMandatory)
{
    std::set<std::string> keys;
    int mandatory = 0;
    for (std::size_t i = 0; i < ReportFields().size(); ++i) {
        EXPECT_TRUE(keys.insert(ReportFields()[i].key).second) << ReportFields()[i].key;
        mandatory += ReportFields()[i].mandatory ? 1 : 0;
    }
    EXPECT_EQ(ReportFields().size(), 73u);
    EXPECT_EQ(mandatory, 35);
}

TEST(FieldCatalogue, CompleteReportHasNoMissingFieldWhateverTheAnswers)
{
    // The complete record is the baseline every case below is compared against.
    ReportRecord record = workstation::CompleteReport();
    EXPECT_FALSE(FindMissingMandatoryField(record).missing);
    record.HardwareQ3YN = 7;  // shown as No, and filled
    record.SoftwareQ2YN = 0;
    record.GeneralQ7YN = -1;  // unused slots are never required
    record.PerformanceQ7YN = -1;
    // These text fields are optional: clearing them still finds nothing missing.
    record.CustomerID.clear();
    record.InstallationSummary.clear();
    record.GeneralQ1Text.clear();
    EXPECT_FALSE(FindMissingMandatoryField(record).missing);
}

// Only one of value and answer is used, chosen by the field's kind.
struct MissingCase {
    const char* key;
    std::string value;  // for text fields
    int answer;         // for answers
    int page;
    int control;
};

// A text field counts as missing when empty or when it still holds a placeholder containing
// "Select ...", and an answer counts as missing when negative (-1 and -5 here).
TEST(FieldCatalogue, FirstMissingFieldGivesItsPageAndFocusControl)
{
    const MissingCase cases[] = {
        {"CustomerName", "", 0, PageCustomer, 1008},
        {"CustomerRegion", " Select ...", 0, PageCustomer, 1005},
        {"ProductType", "", 0, PageCustomer, 1013},
        {"ProductSerialNumber", "", 0, PageCustomer, 1173},
        {"ProductExposureHeadType", "", 0, PageCustomer, 1038},
        {"ProductAutomationType", "Inline Select ... 2", 0, PageCustomer, 1011},
        {"ProductWorkflowType", " Select ...", 0, PageCustomer, 1039},
        {"InstallationDuration", "", 0, PageCustomer, 1020},
        {"InstallationTeamMember1", "", 0, PageCustomer, 1021},
        {"GeneralQ1YN", "", -1, PageGeneral, 1112},
        {"GeneralQ4YN", "", -1, PageGeneral, 1115},
        {"GeneralQ6YN", "", -5, PageGeneral, 1117},
        {"HardwareQ7YN", "", -1, PageHardware, 1171},
        {"SoftwareQ1YN", "", -1, PageSoftware, 1218},
        {"PerformanceQ6YN", "", -1, PagePerformance, 1277},
    };
    for (const MissingCase& c : cases) {
        ReportRecord record = workstation::CompleteReport();
        // FindField looks a field up by key; its member pointer then writes into this record only.
        const FieldInfo* field = FindField(c.key);
        ASSERT_NE(field, nullptr) << c.key;
        // Answers go through the int member pointer and everything else through the string one.
        if (field->kind == FieldKind::YesNo)
            record.*field->answer = c.answer;
        else
            record.*field->text = c.value;
        MissingField missing = FindMissingMandatoryField(record);
        EXPECT_TRUE(missing.missing) << c.key;
        EXPECT_EQ(missing.page, c.page) << c.key;
        EXPECT_EQ(missing.control, c.control) << c.key;
    }
}

TEST(FieldCatalogue, EarlierMissingFieldWinsOverLaterOnes)
{
    // A default record has every field empty or unanswered, so after CustomerName the placeholder
    // region is the first mandatory gap in catalogue order.
    ReportRecord record;  // everything empty or unanswered
    record.CustomerName = "Printshop";
    record.CustomerRegion = " Select ...";
    MissingField missing = FindMissingMandatoryField(record);
    ASSERT_TRUE(missing.missing);
    EXPECT_STREQ(missing.key, "CustomerRegion");

    ReportRecord answers = workstation::CompleteReport();
    answers.PerformanceQ1YN = -1;
    answers.GeneralQ5YN = -1;
    // Catalogue order decides, not the order the fields were set in: the General question comes
    // before the Performance one.
    EXPECT_STREQ(FindMissingMandatoryField(answers).key, "GeneralQ5YN");
}

TEST(FieldCatalogue, FreshRecordIsEmptyAndUnanswered)
{
    ReportRecord record = workstation::CompleteReport();
    // Clear resets every field of the filled record; the loop checks each catalogue entry by its
    // kind.
    record.Clear();
    for (const FieldInfo& field : ReportFields()) {
        if (field.kind == FieldKind::YesNo)
            EXPECT_EQ(record.*field.answer, -1) << field.key;
        else
            EXPECT_TRUE((record.*field.text).empty()) << field.key;
    }
}

}  // namespace
