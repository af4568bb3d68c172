// The demo: opens Corvida.exe in a prepared workstation folder, fills the report with the
// built-in test values (customer ID "90521"), shows every page, submits, and reports the
// outcome. Screenshots go to CORVIDA_DOCS_DIR when it is set.
//
//   corvida_demo.exe <workstation folder>
#include "GuiDriver.h"
#include "Questions.h"

#include <cctype>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    // Exit code 2 marks a usage error, so it stays apart from the run failures below, which all
    // return 1.
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvida_demo <workstation folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    gui::ProgramSession session;
    if (!session.Start(folder + "\\Corvida.exe", folder)) {
        std::fprintf(stderr, "Corvida.exe did not open its window\n");
        return 1;
    }
    HWND main = session.Main();
    std::printf("window open: %s\n", gui::WindowText(main).c_str());
    gui::Screenshot(main, "demo-1-opened");

    // The ID goes into control 1009 on whichever page holds it; the printf then reads four other
    // controls of that same page to show what the program's test fill put there.
    HWND customer = gui::PageWithControl(main, 1009);
    gui::SetText(GetDlgItem(customer, 1009), "90521");
    std::printf("test fill: customer \"%s\", product \"%s\", serial \"%s\", region \"%s\"\n",
                gui::WindowText(GetDlgItem(customer, 1008)).c_str(), gui::WindowText(GetDlgItem(customer, 1013)).c_str(),
                gui::WindowText(GetDlgItem(customer, 1012)).c_str(), gui::WindowText(GetDlgItem(customer, 1005)).c_str());
    gui::Screenshot(main, "demo-2-filled");
    // Each question page: "demo-3-general" to "demo-6-performance".
    for (const QuestionGroupDef& group : kQuestionGroups) {
        gui::SelectTab(main, group.page);
        std::string name = group.prefix;
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The shot number is 2 plus the page index, and the group prefix is lower-cased, so page 1
        // gives "demo-3-" followed by that prefix.
        gui::Screenshot(main, "demo-" + std::to_string(2 + group.page) + "-" + name);
    }
    gui::SelectTab(main, 0);

    std::printf("Submit pressed\n");
    gui::PostClick(main, 1031);
    // The progress window is only photographed if it appears within 5 s; a run without it still
    // goes on.
    if (HWND progress = session.WaitDialog("Installation Report Submission", 5000))
        gui::Screenshot(progress, "demo-7-submitting");
    // The outcome can take up to three minutes, the whole submission including any server
    // timeouts.
    HWND box = session.WaitMessageBox(180000);
    if (!box) {
        std::fprintf(stderr, "no outcome message\n");
        return 1;
    }
    std::string caption = gui::WindowText(box);
    std::printf("outcome [%s]:\n%s\n", caption.c_str(), gui::BoxText(box).c_str());
    gui::Screenshot(box, "demo-8-outcome");
    gui::PostClick(box, IDOK);
    bool ended = session.WaitExit(15000);
    std::printf("program %s\n", ended ? "closed" : "still running");
    // Success needs both the "Notification" caption and an exit after OK. Any other caption, or a
    // program still running after 15 s, gives 1.
    return caption == "Notification" && ended ? 0 : 1;
}
