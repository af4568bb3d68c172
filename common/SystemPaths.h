#pragma once
// The system's own programs and libraries, by full path. A bare name is looked for in the
// current folder and the program's folder first, where anyone who can write there could
// leave a program or library of that name to be run in the user's session.
#include <windows.h>

#include <string>

// "<system folder>\<name>", e.g. C:\Windows\system32\schtasks.exe; empty when the system
// folder cannot be read (the start then fails rather than search).
std::string SystemProgramPath(const std::string& name);

// Loads a library of the system folder by its full path.
HMODULE LoadSystemLibrary(const char* name);

// Libraries loaded at run time by bare name come from the system folder only, for the
// whole process (SetDefaultDllDirectories). Libraries bound through the import table, such
// as TrovelLib.dll beside the report program, are found as before. False where the
// system lacks the call.
bool RestrictLibrarySearchToSystem();
