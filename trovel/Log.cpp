// The library's log ".\\TrovelLog.txt" and its questions to the user.
#include "Clock.h"
#include "Definitions.h"
#include "Handles.h"
#include "Text.h"

#include <cstdio>
#include <mutex>

namespace {

// A relative path, so each open resolves it against the process's current working directory at the
// time of the call.
const char kLogFile[] = ".\\TrovelLog.txt";

std::mutex g_questionMutex;
// Receives the question text, the message-box type and the confirm flag; while it is empty,
// AskUser falls back to a message box.
std::function<int(const std::string&, UINT, int)> g_questionHandler;
std::mutex g_logMutex;

}  // namespace

void SetQuestionHandler(std::function<int(const std::string& text, UINT type, int confirm)> handler)
{
    std::lock_guard<std::mutex> lock(g_questionMutex);
    g_questionHandler = std::move(handler);
}

// A false `plain` marks the line with "***"; newlines in the text become spaces so each entry
// stays on one line of the log.
void CTrovelDefinitions::WriteLog(const std::string& text, bool plain)
{
    std::string date, time;
    NowTexts(date, time, std::time(nullptr));  // the log keeps real time even under a test clock
    std::string line = date + "  " + time + "  |  ";
    if (!plain)
        line += "***  ";
    line += ReplaceAll(text, "\n", " ");
    line += "\n";

    // The log is opened in append mode for every line, under one lock, so lines written from
    // several threads do not interleave.
    std::lock_guard<std::mutex> lock(g_logMutex);
    const StdioFile log(std::fopen(kLogFile, "ab"));
    if (!log)
        return;  // the line is dropped
    std::fwrite(line.data(), 1, line.size(), log.get());
}

// The question is always logged first. An unattended or quiet call answers IDYES without asking,
// and the handler is copied under its lock but called outside it.
int CTrovelDefinitions::AskUser(const std::string& text, UINT type, bool quiet, bool confirm)
{
    WriteLog(text, confirm);
    if (m_bUnattended || quiet)
        return IDYES;
    std::function<int(const std::string&, UINT, int)> handler;
    {
        std::lock_guard<std::mutex> lock(g_questionMutex);
        handler = g_questionHandler;
    }
    if (handler)
        return handler(text, type, confirm);
    return MessageBoxA(nullptr, text.c_str(), confirm ? "Confirmation" : "Error", type);
}

