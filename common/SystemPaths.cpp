/*
 * Builds full paths into the system folder and loads libraries by such paths. It also restricts,
 * for the whole process, where later bare-name library loads are searched.
 */
#include "SystemPaths.h"

std::string SystemProgramPath(const std::string& name)
{
    char folder[MAX_PATH + 1] = "";
    // A result above MAX_PATH is the size the buffer would need, and zero is failure. Both give an
    // empty path.
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length > MAX_PATH)
        return std::string();
    std::string path(folder, length);
    // A folder such as "C:\" already ends in a backslash, which is not doubled.
    if (path.back() != '\\')
        path += '\\';
    return path + name;
}

HMODULE LoadSystemLibrary(const char* name)
{
    const std::string path = SystemProgramPath(name);
    // With a full path, this flag makes the system look for the library's own dependencies in its
    // folder first.
    return path.empty() ? nullptr : LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

bool RestrictLibrarySearchToSystem()
{
    // Looked up rather than linked: systems without the update that added it still start.
    using SetDirectories = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const auto set = kernel ? reinterpret_cast<SetDirectories>(
                                  reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                            : nullptr;
    // The result is false both when kernel32 lacks the function and when the call itself fails.
    return set != nullptr && set(0x00000800 /* LOAD_LIBRARY_SEARCH_SYSTEM32 */) != FALSE;
}
