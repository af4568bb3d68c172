#pragma once
// The 27 questions of the four question pages, with the group and record keys each
// belongs to.
#include "ReportFields.h"

#include <cstddef>
#include <string>

struct QuestionGroupDef {
    const char* group;   // report-file section: "GroupGeneral", ...
    const char* prefix;  // key prefix and title: "General", ...
    int page;            // ReportPage
    int questions;       // questions in use (rows with a record slot shown on the page)
    int yesNo;           // questions 1..yesNo have a Yes/No answer; the rest are free text
    const char* const* texts;  // `questions` texts, exactly as the page shows them
};

enum QuestionGroupIndex { GroupGeneralIndex = 0, GroupHardwareIndex, GroupSoftwareIndex, GroupPerformanceIndex };

// The questions of each group, exactly as the page shows them (Questions.cpp).
extern const char* const kGeneralQuestions[];
extern const char* const kHardwareQuestions[];
extern const char* const kSoftwareQuestions[];
extern const char* const kPerformanceQuestions[];

// General, Hardware, Software, Performance, in the order of the pages. The one table of
// the questions: the field table, the pages and the test fill walk it.
inline constexpr QuestionGroupDef kQuestionGroups[] = {
    {"GroupGeneral", "General", PageGeneral, 7, 6, kGeneralQuestions},
    {"GroupHardware", "Hardware", PageHardware, 7, 7, kHardwareQuestions},
    {"GroupSoftware", "Software", PageSoftware, 7, 7, kSoftwareQuestions},
    {"GroupPerformance", "Performance", PagePerformance, 6, 6, kPerformanceQuestions},
};
inline constexpr std::size_t kQuestionGroupCount = sizeof(kQuestionGroups) / sizeof(kQuestionGroups[0]);

// The report's pages (tabs): the customer page and one per question group.
inline constexpr int kReportPageCount = 1 + static_cast<int>(kQuestionGroupCount);

// Record keys of question `number` (1-based) of a group: prefix + "Q" + n + "Text" / "YN".
std::string QuestionTextKey(const QuestionGroupDef& group, int number);
std::string QuestionAnswerKey(const QuestionGroupDef& group, int number);
