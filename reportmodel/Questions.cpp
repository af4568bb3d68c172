/*
 * Holds the question texts of the four question groups and builds each question's record keys from
 * a group's prefix. The arrays are reached through the `texts` member of kQuestionGroups
 * (Questions.h), which reads exactly `questions` entries from each, so an array must hold at least
 * that many texts. The key builders join the prefix, "Q", the number and a suffix; for the
 * Hardware group, question 3 gives "HardwareQ3Text" and "HardwareQ3YN". The field table turns
 * these keys into its question rows.
 */
#include "Questions.h"

// General has seven texts but its yesNo count is 6, so question 7 ("Recommendations") is free text
// only and gets no answer key.
const char* const kGeneralQuestions[] = {
    "1. Did you receive an Installation Kit? (List of deliverables, account plan/workflow diagram, contract, "
    "installation service order)?",
    "2. Were there any problems related to the site preparations?",
    "3. Were there any problems with the way the equipment was packed and shipped? If so, what were they "
    "(missing items, delays damages, etc.)?",
    "4. Are there any issues delaying the acceptance of the system?",
    "5. Is there any follow-up required? (Do you need to return to the site to finish anything?)",
    "6. Did you train the operator using the training material (Student Guide/Learning Guide/VRG) delivered "
    "with the machine?",
    "7. Recommendations - what can we do better next time? (please provide constructive information)",
};
// Hardware and Software use all seven questions as Yes/No questions, so each of their texts has
// both a Text key and a YN key.
const char* const kHardwareQuestions[] = {
    "1. Were there any problems related to factory configuration and integration of the CTP device (incorrect "
    "firmware or configuration, alignment problems, assembly problems, missing ECOs)?",
    "2. Did you replace any faulty parts (boards, sub-assemblies, disks, etc)?",
    "3. Were there any problems with the exposure head?",
    "4. Were there any problems with the workflow workstation?",
    "5. Were there any additional parts required during the installation (wrong plugs, air fittings, cables, "
    "etc.)?",
    "6. Did you run the diagnostics program and did it pass all tests?",
    "7. Did you return any piece of equipment during installation?",
};
const char* const kSoftwareQuestions[] = {
    "1. Was all the software installed and configured correctly?",
    "2. Were there any issues related to licensing and dongles which delayed implementation?",
    "3. Did you encounter any problems with the network connection?",
    "4. Have you configured the remote access services?",
    "5. Have you asked the Response Center to test the remote access?",
    "6. Have you connected the CTP device to the RSS?",
    "7. Have you encountered problems related to software behavior (GUI problems, crashes, software freeze, "
    "etc)?",
};
// Six texts, matching the Performance group's count of 6 for both questions and Yes/No answers.
const char* const kPerformanceQuestions[] = {
    "1. Have you encountered any problems related to exposure quality (ITP)?",
    "2. Have you encountered any problems related to the automation?",
    "3. Have you encountered any problems related to the workflow?",
    "4. Have you encountered any problems related to plates?",
    "5. Have you encountered any problems related to plate processing?",
    "6. Have you encountered any problems related to external plate conveyor?",
};

// Does not check the number: 0 or 8 still gives a key such as "GeneralQ0Text", which FindFieldDef
// will not find, because the table only holds 1..questions.
std::string QuestionTextKey(const QuestionGroupDef& group, int number)
{
    return std::string(group.prefix) + "Q" + std::to_string(number) + "Text";
}

// Called for 1..yesNo only, so a free-text question such as General 7 has no YN row.
std::string QuestionAnswerKey(const QuestionGroupDef& group, int number)
{
    return std::string(group.prefix) + "Q" + std::to_string(number) + "YN";
}
