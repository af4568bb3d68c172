#pragma once
// The 27 questions of the four question pages, with the group and record keys each
// belongs to.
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

// General, Hardware, Software, Performance, in the order of the pages.
extern const QuestionGroupDef kQuestionGroups[];
extern const std::size_t kQuestionGroupCount;

// Record keys of question `number` (1-based) of a group: prefix + "Q" + n + "Text" / "YN".
std::string QuestionTextKey(const QuestionGroupDef& group, int number);
std::string QuestionAnswerKey(const QuestionGroupDef& group, int number);
