/*
 * Saves and loads a ReportRecord as an INI file by walking the field table, one key per field, in
 * table order. LoadReport reads each key into its record member. SaveReport writes every key into
 * a ".saving" file beside the target and then moves it over the target. WriteSavepoint writes the
 * same layout, built as one text by ReportFileText, in a single write before the move.
 * ReadSavepoint loads a savepoint only when it holds every key, and SetSavepointAside renames a
 * damaged one. The step hook lets a test stop SaveReport between steps.
 */
#include "ReportStore.h"

#include "FieldCatalogue.h"
#include "FileTree.h"
#include "Handles.h"
#include "Profile.h"
#include "ToolConfig.h"

#include <windows.h>

#include <cstdio>

const char* const kReportFolder = ".\\Data\\";
const char* const kReportFile = ".\\Data\\Corvidadata.ini";
const char* const kSavepointFile = ".\\Data\\Corvidadata.savepoint";

namespace {

// One hook is shared by every save; it stays in force until it is set again.
SaveStepHook g_saveStepHook = nullptr;

bool ContinueSave(int step)
{
    return g_saveStepHook == nullptr || g_saveStepHook(step);
}

std::string FolderOf(const std::string& file)
{
    // Keeps everything up to and including the last backslash, so ".\Data\Corvidadata.ini" gives
    // ".\Data\". A name with no backslash gives an empty folder and nothing is created; forward
    // slashes are not looked for.
    std::string::size_type slash = file.find_last_of('\\');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

void FlushToDisk(const std::string& file)
{
    // OPEN_EXISTING leaves a missing file alone, and a failed open skips the flush without
    // reporting it.
    FileHandle handle(CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle)
        FlushFileBuffers(handle.get());
}

}  // namespace

void SetSaveStepHook(SaveStepHook hook)
{
    g_saveStepHook = hook;
}

bool WriteReportValue(const std::string& section, const std::string& key, const std::string& value,
                      const std::string& file)
{
    // Encoding keeps a multi-line text on the single line that an INI value allows.
    return WriteProfileValue(file, section, key, EncodeLineBreaks(value));
}

void LoadReport(ReportRecord& record, const std::string& file)
{
    for (const FieldInfo& field : ReportFields()) {
        std::string raw = ReadProfileValue(file, field.group, field.key);
        // YesNo fields go to their int member and every other kind to its string member; nothing
        // else is read, so the version is not loaded.
        if (field.kind == FieldKind::YesNo)
            record.*field.answer = ParseAnswer(raw);
        else
            record.*field.text = LoadTextValue(field, raw);
    }
}

bool SaveReport(const ReportRecord& record, const std::string& file, const std::string& version)
{
    // The whole report goes into a file beside the target, which then replaces the
    // target in one move: a save cut short at any point leaves the previous report.
    std::string folder = FolderOf(file);
    if (!folder.empty())
        CreateFolderPath(folder);
    const std::string temporary = file + ".saving";

    // Step numbers run 0 before any write, 1 to N for the N fields, then N + 1 before the move. A
    // false answer returns without deleting the temporary file.
    int step = 0;
    if (!ContinueSave(step++))
        return false;
    // A value that cannot be written would leave a report short of it: the save fails and
    // the previous report stays.
    const auto abandon = [&] {
        DeleteFileA(temporary.c_str());
        return false;
    };
    // Removes a temporary file that an earlier interrupted save left behind; otherwise its old
    // keys would be kept in the new file.
    DeleteFileA(temporary.c_str());
    if (!WriteReportValue("Version", "INIVersion", version, temporary))
        return abandon();
    for (std::size_t i = 0; i < ReportFields().size(); ++i) {
        if (!ContinueSave(step++))
            return false;
        const FieldInfo& field = ReportFields()[i];
        // Answers are written as decimal text, so an unanswered -1 is stored as "-1".
        std::string value = field.kind == FieldKind::YesNo ? std::to_string(record.*field.answer)
                                                           : record.*field.text;
        if (!WriteReportValue(field.group, field.key, value, temporary))
            return abandon();
    }
    // Flush the profile writer's cache for this file, and the file to the disk, before it
    // is moved: a move that reaches the disk before the contents would leave an empty file.
    FlushProfileWrites(temporary);
    FlushToDisk(temporary);
    if (!ContinueSave(step++))
        return false;
    // Without MOVEFILE_REPLACE_EXISTING an existing report would stop the move.
    // MOVEFILE_WRITE_THROUGH returns only once the move is on disk. If the move fails, the
    // previous report is untouched.
    if (!MoveFileExA(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return abandon();
    return true;
}

bool SaveReport(const ReportRecord& record)
{
    return SaveReport(record, kReportFile, GetToolConfigVersion());
}

std::string ReportFileText(const ReportRecord& record, const std::string& version)
{
    // Uses the same layout that SaveReport produces through the profile writer, so a savepoint can
    // be read with the same profile calls.
    std::string text = "[Version]\r\nINIVersion=" + EncodeLineBreaks(version) + "\r\n";
    const char* section = "";
    for (const FieldInfo& field : ReportFields()) {
        // Opens a new header each time a field's group differs from the previous field's. A group
        // split across the table would therefore appear under two headers.
        if (std::string(field.group) != section) {
            section = field.group;
            text += "[" + std::string(section) + "]\r\n";
        }
        std::string value = field.kind == FieldKind::YesNo ? std::to_string(record.*field.answer)
                                                           : EncodeLineBreaks(record.*field.text);
        text += std::string(field.key) + "=" + value + "\r\n";
    }
    return text;
}

bool WriteSavepoint(const ReportRecord& record, const std::string& file)
{
    std::string folder = FolderOf(file);
    if (!folder.empty())
        CreateFolderPath(folder);
    const std::string temporary = file + ".saving";
    const std::string text = ReportFileText(record, GetToolConfigVersion());
    {
        // CREATE_ALWAYS truncates a leftover file. Share mode 0 keeps other opens out while the
        // file is written.
        FileHandle out(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        // A short write counts as failure, like a failed call. The flush must reach the disk
        // before the move, as in SaveReport.
        if (!out || !WriteFile(out.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
            written != text.size() || !FlushFileBuffers(out.get())) {
            // Closes the handle before deleting, because a file opened without delete sharing
            // cannot be deleted.
            out.reset();
            DeleteFileA(temporary.c_str());
            return false;
        }
    }
    if (!MoveFileExA(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

SavepointState ReadSavepoint(ReportRecord& record, const std::string& file)
{
    DWORD attributes = GetFileAttributesA(file.c_str());
    // Any failure to read the attributes, such as a missing file, counts as no savepoint.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return SavepointState::None;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return SavepointState::Damaged;
    // Every savepoint the program writes holds every key; one that lacks any was not
    // written by it whole (a damaged disk, an edit by hand) and is not offered.
    for (const FieldInfo& field : ReportFields()) {
        if (!HasProfileKey(file, field.group, field.key))
            return SavepointState::Damaged;
    }
    // The record is changed only here; None and Damaged leave it as it was.
    LoadReport(record, file);
    return SavepointState::Readable;
}

std::string SavepointTimeText(const std::string& file)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME local;
    SYSTEMTIME time;
    // Any failing call gives an empty text. Otherwise the last write time is shown in local time
    // as zero-padded year-month-day hour:minute.
    if (!GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &data) ||
        !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &time))
        return std::string();
    char text[32];
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute);
    return text;
}

std::string SetSavepointAside(const std::string& file)
{
    // Never over an earlier one: each may hold a session's work.
    for (int n = 1; n < 100; ++n) {
        // Tries file.damaged, then file.damaged2 up to file.damaged99.
        std::string aside = file + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
        // Without MOVEFILE_REPLACE_EXISTING, an occupied name fails with an "exists" error and the
        // next number is tried.
        if (MoveFileExA(file.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH))
            return aside;
        DWORD error = GetLastError();
        // Any other error, such as a missing file, stops the search at once. Both this and 99
        // occupied names give an empty result.
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
            break;
    }
    return std::string();
}

void RemoveSavepoint(const std::string& file)
{
    // The result is not checked, so removing a savepoint that does not exist does nothing.
    DeleteFileA(file.c_str());
}
