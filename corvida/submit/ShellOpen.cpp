/*
 * Starts a program or opens a document through ShellExecuteExA, with a hidden window, no error
 * dialogs and no result.
 */
#include "ShellOpen.h"

#include <windows.h>
#include <shellapi.h>

void ShellOpen(const std::string& file, const std::string& parameters)
{
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = "open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    ShellExecuteExA(&info);
}
