/*
 * Path and folder-tree helpers built on Win32 calls. The narrow entry points turn ANSI paths into
 * wide long-path form (AnsiToWide, then LongPath) and pass them to wide workers. CopyFolderW
 * creates the target with MakeDirsW, then a TreeCopy walks the source with FindFiles, recreating
 * folders and copying each file through CopyOneFileW with the last-write time already listed.
 * Deletion walks the tree the same way in DeleteContentsW, emptying each folder before removing
 * it. The remaining functions are thin wrappers for attributes, times, the current folder and
 * whole-file reads and writes.
 */
#include "FileTree.h"

#include "FindFiles.h"
#include "Handles.h"
#include "Text.h"
#include "WidePath.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

void AddTrailingBackslash(std::string& path)
{
    // Trailing blanks go first, so "C:\x  " becomes "C:\x\" rather than getting a backslash after
    // the blanks; an empty path becomes "\".
    path = TrimRight(path);
    if (path.empty() || path.back() != '\\')
        path += '\\';
}

void RemoveTrailingBackslash(std::string& path)
{
    path = TrimRight(path);
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
}

time_t GetFileModTime(const std::string& path)
{
    struct _stat64 st;
    // A folder counts as "no time" as well, so callers comparing file ages never see a folder's
    // time.
    if (_stat64(path.c_str(), &st) != 0 || (st.st_mode & _S_IFDIR))
        return 0;
    return static_cast<time_t>(st.st_mtime);
}

bool GetFileLastWriteTime(const std::string& path, SYSTEMTIME& when, bool local)
{
    ZeroMemory(&when, sizeof when);
    // The attribute check comes first, so a path containing wildcards is refused unless it names
    // an existing item.
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    WIN32_FIND_DATAA found;
    // The find handle is a temporary that closes at once; only the entry it filled in is used.
    if (!FindHandle(FindFirstFileA(path.c_str(), &found)))
        return false;
    FILETIME written = found.ftLastWriteTime;
    if (local) {
        FILETIME converted;
        if (!FileTimeToLocalFileTime(&written, &converted))
            return false;
        written = converted;
    }
    return FileTimeToSystemTime(&written, &when) != FALSE;
}

static bool IsFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path)
{
    return IsFolder(path);
}

bool MakeDirs(std::string path)
{
    RemoveTrailingBackslash(path);
    std::string built, rest;
    std::string::size_type at;
    // The drive root or the leading "\\" is kept as the starting point and never created. For
    // "C:\a\b", built starts as "C:\" with rest "a\b"; the loop then tries "C:\a" and then
    // "C:\a\b".
    if ((at = path.find(":\\")) != std::string::npos) {
        built = path.substr(0, at + 2);
        rest = path.substr(at + 2);
    } else if ((at = path.find("\\\\")) != std::string::npos) {
        built = path.substr(0, at + 2);
        rest = path.substr(at + 2);
    } else {
        rest = path;
    }

    while (!rest.empty()) {
        // Searching from index 1 skips the backslash that begins rest after the first step, so
        // each pass adds exactly one path element.
        const auto next = rest.find('\\', 1);
        if (next == std::string::npos) {
            built += rest;
            rest.clear();
        } else {
            built += rest.substr(0, next);
            rest = rest.substr(next);
        }
        // Levels that already exist, as files or folders, are passed over; only a level that is
        // missing and cannot be created fails the call.
        if (GetFileAttributesA(built.c_str()) == INVALID_FILE_ATTRIBUTES &&
            !CreateDirectoryA(built.c_str(), nullptr))
            return false;
    }
    return true;
}

std::string CopyErrorText(DWORD error)
{
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return "in use by another program";
    case ERROR_ACCESS_DENIED:
        return "access denied";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "not found";
    case ERROR_FILENAME_EXCED_RANGE:
        return "path too long";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "disk full";
    case ERROR_INVALID_NAME:
        return "invalid name";
    default:
        // Any code not listed appears as its number, for example "system error 1117".
        return "system error " + std::to_string(error);
    }
}

DWORD CopyOneFileW(const std::wstring& source, const std::wstring& target, const FILETIME* sourceWritten)
{
    // One open, read, write and close per file: the system's copy call costs about twice as
    // much per file under Wine, and setting the attributes afterwards another round trip.
    // The sharing modes are those of the system's copy, so a log held open by its writer
    // can still be copied.
    FileHandle in(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in)
        return GetLastError();
    FILETIME written;
    if (sourceWritten != nullptr)
        written = *sourceWritten;
    else if (!GetFileTime(in.get(), nullptr, nullptr, &written))
        return GetLastError();
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    FileHandle out(
        CreateFileW(target.c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // Replacing keeps the old file's attributes (or, for a read-only file, may be refused):
    // only then do they need setting.
    DWORD error = GetLastError();
    bool replaced = out && error == ERROR_ALREADY_EXISTS;
    // A read-only target refuses the open with access denied. Clearing its attributes and opening
    // again handles that case, and the file has normal attributes afterwards, so no later reset is
    // needed.
    if (!out && error == ERROR_ACCESS_DENIED && SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL)) {
        out.reset(
            CreateFileW(target.c_str(), GENERIC_WRITE, share, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        error = GetLastError();
        replaced = false;
    }
    if (!out)
        return error;

    // One 256 KiB buffer per thread, allocated on first use and reused for every later copy on
    // that thread.
    static thread_local std::vector<char> buffer;
    if (buffer.empty())
        buffer.resize(256 * 1024);
    error = 0;
    for (DWORD got = 0;;) {
        if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            error = GetLastError();
            break;
        }
        if (got == 0)
            break;
        DWORD put = 0;
        if (!WriteFile(out.get(), buffer.data(), got, &put, nullptr) || put != got) {
            // A short write can leave the last error at 0; ERROR_WRITE_FAULT makes sure the caller
            // still sees a failure.
            error = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
            break;
        }
        if (got < buffer.size())
            break;  // a short read of a disk file is its end: spares one more call
    }
    // The time is set only after a complete copy, and before the handle closes, so the target
    // carries the source's last-write time.
    if (error == 0 && !SetFileTime(out.get(), nullptr, nullptr, &written))
        error = GetLastError();
    out.reset();
    in.reset();
    // Runs after the handles are closed. A replaced file kept its old attributes, so they are
    // reset to normal here.
    if (replaced)
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    return error;
}

bool CopyOneFile(const std::string& source, const std::string& target)
{
    // Only success or failure is passed on; the error code from CopyOneFileW is dropped.
    return CopyOneFileW(LongPath(AnsiToWide(source)), LongPath(AnsiToWide(target))) == 0;
}

bool MakeDirsW(const std::wstring& path)
{
    std::wstring folder = path;
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    if (folder.empty())
        return false;
    // Try the folder itself first: in a copy its parent nearly always exists already.
    if (CreateDirectoryW(folder.c_str(), nullptr))
        return true;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) {
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    if (error != ERROR_PATH_NOT_FOUND && error != ERROR_FILE_NOT_FOUND)
        return false;
    const auto parent = folder.rfind(L'\\');
    // Recursion stops where the parent would be a root or a prefix. For "C:\a" the character
    // before the backslash is ':', for "\\srv" it is '\', and for "\\?\..." it is '?', so a
    // missing drive, share or prefix fails the call instead of recursing further.
    if (parent == std::wstring::npos || parent == 0 || folder[parent - 1] == L':' || folder[parent - 1] == L'\\' ||
        folder[parent - 1] == L'?')
        return false;  // the drive, share or prefix itself is missing
    // For "C:\a\b" with "C:\a" missing, the first create fails with "path not found". The call
    // then makes "C:\a" and tries "C:\a\b" once more.
    return MakeDirsW(folder.substr(0, parent)) && CreateDirectoryW(folder.c_str(), nullptr) != FALSE;
}

namespace {

// Holds the settings of a single copy and its running result. note is a reference, so the handler
// must outlive the copy.
struct TreeCopy {
    bool recursive;
    bool pump;
    const CopyNoteHandler& note;
    // Cleared by Miss on the first item that cannot be copied; the walk itself keeps going.
    bool ok = true;

    void Miss(const std::wstring& path, const std::string& reason)
    {
        ok = false;
        if (note)
            note(path, reason, true);
    }

    // `source` and `target` exist as folders.
    void Copy(const std::wstring& source, const std::wstring& target)
    {
        FindFiles list(source);
        for (FoundEntry entry; list.Next(entry);) {
            if (pump)
                PumpMessagesThrottled();
            // Also skips the "." and ".." entries, which would otherwise make the walk recurse
            // into itself or its parent.
            if (entry.name[0] == L'.')
                continue;
            const std::wstring from = source + L"\\" + entry.name;
            const std::wstring to = target + L"\\" + entry.name;
            if (entry.IsFolder()) {
                if (!recursive)
                    continue;
                if (entry.IsReparsePoint()) {
                    // Following it could leave the tree or walk round a loop for ever.
                    if (note)
                        note(from, "symbolic link or junction, not followed", false);
                    continue;
                }
                // A target folder that already exists is reused, so copying into an earlier copy
                // merges with it.
                if (!CreateDirectoryW(to.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
                    Miss(from, "folder cannot be created in the collection: " + CopyErrorText(GetLastError()));
                    continue;
                }
                Copy(from, to);
            } else {
                // The time from the listing is passed on, which saves CopyOneFileW a GetFileTime
                // call per file.
                const DWORD error = CopyOneFileW(from, to, &entry.lastWrite);
                if (error != 0)
                    Miss(from, CopyErrorText(error));
            }
        }
        // Checked after the loop, so a listing that stops partway still reports the folder after
        // the entries it did return.
        if (list.Error() != 0)
            Miss(source, "folder cannot be listed: " + CopyErrorText(list.Error()));
    }
};

}  // namespace

bool CopyFolderW(const std::wstring& source, const std::wstring& target, bool recursive, bool pump,
                 const CopyNoteHandler& note)
{
    // The target is created before the source is checked, so a missing source can still leave an
    // empty target folder behind.
    if (!MakeDirsW(target))
        return false;
    std::wstring from = source;
    // The size > 1 limit keeps a lone "\" intact; the walk adds its own separators.
    while (from.size() > 1 && from.back() == L'\\')
        from.pop_back();
    const DWORD attributes = GetFileAttributesW(from.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    std::wstring to = target;
    while (to.size() > 1 && to.back() == L'\\')
        to.pop_back();
    TreeCopy copy{recursive, pump, note};
    copy.Copy(from, to);
    return copy.ok;
}

bool CopyFolder(const std::string& source, const std::string& target, bool recursive, bool pump,
                const CopyNoteHandler& note)
{
    return CopyFolderW(LongPath(AnsiToWide(source)), LongPath(AnsiToWide(target)), recursive, pump, note);
}

// Stops at the first step that fails, as the tree deletion always has.
static bool DeleteContentsW(const std::wstring& folder, bool recursive, bool pump)
{
    bool ok = true;
    FindFiles list(folder);
    // The loop condition checks ok, so the first failed removal ends the walk.
    for (FoundEntry entry; ok && list.Next(entry);) {
        if (pump)
            PumpMessagesThrottled();
        if (entry.name[0] == L'.')
            continue;
        const std::wstring item = folder + L"\\" + entry.name;
        if (entry.IsFolder()) {
            if (entry.IsReparsePoint()) {
                // Only the link goes; what it points to is not ours to empty.
                if (recursive)
                    ok = RemoveDirectoryW(item.c_str()) || DeleteFileW(item.c_str());
            } else if (recursive && DeleteContentsW(item, true, pump)) {
                ok = RemoveDirectoryW(item.c_str()) != FALSE;
            }
        } else {
            // Setting only the archive bit clears read-only, which DeleteFileW would otherwise
            // refuse.
            SetFileAttributesW(item.c_str(), FILE_ATTRIBUTE_ARCHIVE);
            ok = DeleteFileW(item.c_str()) != FALSE;
        }
    }
    return ok;
}

// The folder in long-path form without a trailing backslash, as RemoveDirectoryW and the
// walk below take it.
static std::wstring LongFolderNoBackslash(const std::string& folder)
{
    std::wstring path = LongPath(AnsiToWide(folder));
    while (path.size() > 1 && path.back() == L'\\')
        path.pop_back();
    return path;
}

bool DeleteFolderContents(const std::string& folder, bool recursive, bool pump)
{
    if (!IsFolder(folder))
        return false;
    // The folder test runs on the narrow path, and the walk uses the long-path form.
    return DeleteContentsW(LongFolderNoBackslash(folder), recursive, pump);
}

bool DeleteFolder(const std::string& folder, bool pump)
{
    // A path that is missing or is not a folder counts as already deleted.
    if (!IsFolder(folder))
        return true;
    const std::wstring path = LongFolderNoBackslash(folder);
    if (!DeleteContentsW(path, true, pump))
        return false;
    // Clears a read-only attribute on the folder itself before removing it.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    return RemoveDirectoryW(path.c_str()) != FALSE;
}

static bool IsPlainFolder(std::string path)
{
    RemoveTrailingBackslash(path);  // a search for "C:\x\" finds nothing
    WIN32_FIND_DATAA found;
    if (!FindHandle(FindFirstFileA(path.c_str(), &found)))
        return false;
    // Exact equality: a folder that also has other bits set, such as hidden or read-only, is not
    // counted.
    return found.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY;
}

bool CreateFolderPath(const std::string& path)
{
    if (IsPlainFolder(path))
        return true;
    std::vector<std::string> prefixes;
    // Collects every prefix up to each backslash. "C:\x\y" gives "C:", "C:\x" and then the full
    // path; starting the next loop at 1 skips the drive.
    for (std::string::size_type at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
        prefixes.push_back(path.substr(0, at));
    prefixes.push_back(path);
    for (std::size_t i = 1; i < prefixes.size(); ++i) {
        // Create failures are ignored here (a level may already exist); the check at the end
        // decides the result.
        if (CreateDirectoryA(prefixes[i].c_str(), nullptr))
            SetFileAttributesA(prefixes[i].c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    return IsPlainFolder(path);
}

bool ReadFileText(const std::string& path, std::string& text)
{
    text.clear();
    // Binary mode, so the bytes arrive with no CRLF translation.
    const StdioFile in(std::fopen(path.c_str(), "rb"));
    if (!in)
        return false;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0)
        text.append(buffer, got);
    return true;
}

std::string CurrentFolder()
{
    // The first call gives the size needed including the terminator; 0 means the folder cannot be
    // read.
    const DWORD needed = GetCurrentDirectoryA(0, nullptr);
    if (needed == 0)
        return std::string();
    std::vector<char> buffer(needed + 1, '\0');
    const DWORD length = GetCurrentDirectoryA(needed + 1, buffer.data());
    // If the folder changes between the two calls and gets longer, the second call returns a size
    // larger than the buffer, and an empty string is returned instead of a cut-off path.
    return std::string(buffer.data(), length <= needed ? length : 0);
}

std::string FullPath(const std::string& path)
{
    if (path.empty())
        return path;
    char full[MAX_PATH] = "";
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    // A result of MAX_PATH or more is the size that would have been needed, not a path, so the
    // input is returned unchanged.
    return length > 0 && length < MAX_PATH ? std::string(full, length) : path;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    // Share mode 0 keeps other programs from opening the file while it is being written.
    FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}
