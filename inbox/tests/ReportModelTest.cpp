// The portable report model, natively: the table both the report program and the inbox
// read, the question texts, and the stored-value codec.
#include "Questions.h"
#include "ReportFields.h"
#include "StoredValue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The field table must hold 73 distinct keys; the checks at fixed indexes pin the file's order, so
// a reordered or shifted table fails here.
TEST(ReportModel, EveryKeyOnceInFileOrderWithItsGroup)
{
    ASSERT_EQ(ReportFieldDefs().size(), 73u);
    std::set<std::string> keys;
    for (std::size_t i = 0; i < ReportFieldDefs().size(); ++i)
        EXPECT_TRUE(keys.insert(ReportFieldDefs()[i].key).second) << ReportFieldDefs()[i].key;
    EXPECT_STREQ(ReportFieldDefs()[0].key, "CustomerName");
    EXPECT_STREQ(ReportFieldDefs()[3].key, "CustomerRegion");
    EXPECT_STREQ(ReportFieldDefs()[19].key, "InstallationSummary");
    EXPECT_STREQ(ReportFieldDefs()[20].key, "GeneralQ1Text");
    EXPECT_STREQ(ReportFieldDefs()[27].key, "GeneralQ1YN");
    EXPECT_STREQ(ReportFieldDefs()[72].key, "PerformanceQ6YN");
    // FindFieldDef gives the definition with its group, label and mandatory flag, or nullptr for
    // an unknown key.
    const ReportFieldDef* duration = FindFieldDef("InstallationDuration");
    ASSERT_NE(duration, nullptr);
    EXPECT_STREQ(duration->group, "GroupInstallation");
    EXPECT_STREQ(duration->label, "Duration of Output Device Installation (days):");
    EXPECT_TRUE(duration->mandatory);
    EXPECT_EQ(FindFieldDef("GeneralQ7YN"), nullptr) << "General 7 is a free text";
    EXPECT_EQ(FindFieldDef("customername"), nullptr) << "keys are exact";
}

// Walks every question of every group. Each text starts with its number, and its text field
// belongs to the same group with capacity 1025. A mandatory yes/no field exists exactly for the
// first group.yesNo questions. The totals, 27 questions and 26 answers, leave one question without
// a yes/no.
TEST(ReportModel, QuestionsMatchTheirFields)
{
    int questions = 0, answers = 0;
    for (std::size_t g = 0; g < kQuestionGroupCount; ++g) {
        const QuestionGroupDef& group = kQuestionGroups[g];
        for (int n = 1; n <= group.questions; ++n) {
            ++questions;
            EXPECT_EQ(std::string(group.texts[n - 1]).rfind(std::to_string(n) + ". ", 0), 0u) << group.prefix << n;
            const ReportFieldDef* text = FindFieldDef(QuestionTextKey(group, n));
            ASSERT_NE(text, nullptr) << QuestionTextKey(group, n);
            EXPECT_STREQ(text->group, group.group);
            EXPECT_EQ(text->capacity, 1025);
            const ReportFieldDef* answer = FindFieldDef(QuestionAnswerKey(group, n));
            // Since the check is n <= group.yesNo, the questions with a yes/no field come first in
            // each group.
            EXPECT_EQ(answer != nullptr, n <= group.yesNo) << QuestionAnswerKey(group, n);
            if (answer) {
                ++answers;
                EXPECT_EQ(answer->kind, FieldKind::YesNo);
                EXPECT_TRUE(answer->mandatory);
            }
        }
    }
    EXPECT_EQ(questions, 27);
    EXPECT_EQ(answers, 26);
    EXPECT_STREQ(kQuestionGroups[GroupHardwareIndex].texts[2], "3. Were there any problems with the exposure head?");
}

// EncodeLineBreaks turns each CRLF pair into the single byte 0xA5 and leaves a lone LF or CR as it
// is; DecodeLineBreaks turns each 0xA5 back into CRLF.
TEST(ReportModel, LineBreaksAreOneByteInTheFile)
{
    EXPECT_EQ(EncodeLineBreaks("one\r\ntwo\r\nthree"), "one\xA5two\xA5three");
    EXPECT_EQ(EncodeLineBreaks("lone\nfeed\r"), "lone\nfeed\r");
    EXPECT_EQ(DecodeLineBreaks("one\xA5two"), "one\r\ntwo");
    // A yen sign typed into a text comes back as a line break: the format cannot tell.
    EXPECT_EQ(DecodeLineBreaks(EncodeLineBreaks("price \xA5")), "price \r\n");
}

// An empty value gives -1, taken as no answer. Otherwise the leading number is read with an
// optional sign and any trailing text is ignored. Text without a leading digit gives 0.
TEST(ReportModel, AnswersReadAsCReadsThem)
{
    struct Case {
        const char* text;
        int answer;
    } cases[] = {{"", -1}, {"1", 1}, {"2", 2}, {"-1", -1}, {"7", 7}, {"x", 0}, {"2abc", 2}, {"+1", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseAnswer(c.text), c.answer) << '"' << c.text << '"';
}

TEST(ReportModel, TextValuesLoadAsTheProgramLoadsThem)
{
    const ReportFieldDef& region = *FindFieldDef("CustomerRegion");
    EXPECT_EQ(LoadTextValue(region, "Select ..."), " Select ...") << "the reader's trimmed placeholder";
    EXPECT_FALSE(IsTextFilled(region, LoadTextValue(region, "Select ...")));
    EXPECT_TRUE(IsTextFilled(region, "EMEA"));
    const ReportFieldDef& name = *FindFieldDef("CustomerName");
    // Names are cut to their field's length: 300 bytes become 255.
    EXPECT_EQ(LoadTextValue(name, std::string(300, 'x')).size(), 255u);
    const ReportFieldDef& summary = *FindFieldDef("InstallationSummary");
    // The literal is split because in "\xA5b" the b would be read as part of the hex escape; the
    // loaded summary has its marker decoded to CRLF.
    EXPECT_EQ(LoadTextValue(summary, "a\xA5" "b"), "a\r\nb");
}
