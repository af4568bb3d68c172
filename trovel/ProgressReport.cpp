// Progress of a run: records posted to the host's progress window, else written into the
// status file; the window is found by its title.
#include "Collector.h"
#include "Definitions.h"
#include "Progress.h"
#include "Text.h"

void FillProgress(TrovelProgress& record, int percent, const std::string& title, const std::string& text, int code,
                  int flag, int ftpResult)
{
    std::snprintf(record.title, sizeof record.title, "%s", title.c_str());
    record.percent = percent;
    std::snprintf(record.text, sizeof record.text, "%s", text.c_str());
    record.code = code;
    record.flag = flag;
    record.ftpResult = ftpResult;
}

UINT TrovelProgressMessage()
{
    static const UINT id = RegisterWindowMessageA(TROVEL_PROGRESS_MESSAGE_NAME);
    return id;
}

void CTrovelCollector::ReportProgress(int percent, std::string title, std::string text, int code, int flag)
{
    CTrovelDefinitions& defs = m_defs;
    if (text != "Running...")
        defs.WriteLog(text, true);

    const std::string windowTitle = defs.WindowTitle();
    HWND window = FindWindowA(nullptr, windowTitle.c_str());
    if (window) {
        // From the process heap, so that a host of any runtime can release it (HeapFree).
        auto* record =
            static_cast<TrovelProgress*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(TrovelProgress)));
        if (!record)
            return;
        FillProgress(*record, percent, title, text, code, flag, m_bFtpOk);
        if (!PostMessageA(window, TrovelProgressMessage(), TROVEL_PROGRESS_WPARAM, reinterpret_cast<LPARAM>(record)))
            HeapFree(GetProcessHeap(), 0, record);  // never delivered: nobody else will release it
        return;
    }
    TrovelProgress record;
    FillProgress(record, percent, title, ReplaceAll(text, "\r\n", " ") + "\n", code, flag, m_bFtpOk);
    WriteStatus(record);
}

std::string CTrovelDefinitionsReader::WindowTitle()
{
    std::string device;
    if (ReadProfile(CurrentConfigFile(), "CONFIGURATION", "DEVICE Name", device))
        return "Trovel - " + device;
    return "Trovel";
}

