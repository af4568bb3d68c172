#pragma once
// Path and folder-tree operations with backslash separators. The narrow functions take
// paths in the ANSI code page; inside, the tree is walked with wide-character calls and
// long-path names, so entries whose names the code page lacks, or whose paths pass 260
// characters, are handled like any other.
// Names beginning with "." are never copied, deleted or descended into; symbolic links
// and junctions to folders are never descended into.
// With the pump flag set, a copy or deletion dispatches the calling thread's messages
// between items (MessagePump.h), for a caller whose windows must stay responsive.
#include "MessagePump.h"

#include <windows.h>

#include <ctime>
#include <functional>
#include <string>

void AddTrailingBackslash(std::string& path);
void RemoveTrailingBackslash(std::string& path);

// Seconds since 1970-01-01 UTC; 0 when the path cannot be examined or is a folder.
time_t GetFileModTime(const std::string& path);
// True when the path exists; `when` is all zeros otherwise.
bool GetFileLastWriteTime(const std::string& path, SYSTEMTIME& when, bool local);

bool MakeDirs(std::string path);
// Overwrites `target` (even a read-only one); the copy keeps the source's last-write time
// and gets normal attributes.
bool CopyOneFile(const std::string& source, const std::string& target);

// What a tree copy could not take: `missed` is true for an item that could not be copied
// (or a folder that could not be listed or created), false for a folder link that was
// deliberately not followed. `path` is the source item; `reason` a short text.
using CopyNoteHandler = std::function<void(const std::wstring& path, const std::string& reason, bool missed)>;

// Copies what can be copied: an item that fails does not stop the rest. True when nothing
// was missed; `note` (optional) hears of every item left out.
bool CopyFolder(const std::string& source, const std::string& target, bool recursive, bool pump,
                const CopyNoteHandler& note = nullptr);

// ----- wide-character forms; paths are used as given (pass them through LongPath) -----
// 0 when the copy succeeded, else the system error code. A caller that has just listed the
// source passes its last-write time and spares asking the file for it.
DWORD CopyOneFileW(const std::wstring& source, const std::wstring& target, const FILETIME* sourceWritten = nullptr);
bool CopyFolderW(const std::wstring& source, const std::wstring& target, bool recursive, bool pump,
                 const CopyNoteHandler& note);
// Creates the folder and any missing parents; one call when the parent exists already.
bool MakeDirsW(const std::wstring& path);
// A short text for a system error of a copy ("in use by another program", ...).
std::string CopyErrorText(DWORD error);
// Deletes what the folder holds (subfolders only with `recursive`); stops at the first item
// that cannot go. False when it is not a folder or something stayed.
bool DeleteFolderContents(const std::string& folder, bool recursive, bool pump);
// Deletes the folder and everything in it (read-only files too); stops at the first item
// that cannot go. True when the folder is gone or was never a folder.
bool DeleteFolder(const std::string& folder, bool pump);

// Creates every level of `path` (attributes set to normal) and tells whether the path is
// then a plain folder: a folder that also carries other attribute bits does not count.
bool CreateFolderPath(const std::string& path);

// The whole file's bytes; false (`text` empty) when it cannot be opened.
bool ReadFileText(const std::string& path, std::string& text);
// Creates or replaces the file with exactly `bytes`; false when any of them was not written.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

bool FileExists(const std::string& path);    // a file, not a folder
bool FolderExists(const std::string& path);

// The process's current folder; empty when it cannot be read.
std::string CurrentFolder();
// The path made absolute against the current folder, "." and ".." resolved; the path as
// given when it is empty or its full form does not fit in MAX_PATH.
std::string FullPath(const std::string& path);
