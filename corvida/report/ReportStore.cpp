#include "ReportStore.h"

#include "FieldCatalogue.h"
#include "FileTree.h"
#include "ToolConfig.h"

#include <windows.h>

const char* const kReportFolder = ".\\Data\\";
const char* const kReportFile = ".\\Data\\Corvidadata.ini";

namespace {

SaveStepHook g_saveStepHook = nullptr;

bool ContinueSave(int step)
{
    return g_saveStepHook == nullptr || g_saveStepHook(step);
}

std::string FolderOf(const std::string& file)
{
    std::string::size_type slash = file.find_last_of('\\');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

std::string ReadRaw(const std::string& file, const std::string& section, const std::string& key)
{
    char buffer[4000];
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof(buffer), file.c_str());
    return buffer;
}

}  // namespace

void SetSaveStepHook(SaveStepHook hook)
{
    g_saveStepHook = hook;
}

bool WriteReportValue(const std::string& section, const std::string& key, const std::string& value,
                      const std::string& file)
{
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), EncodeLineBreaks(value).c_str(),
                                      file.c_str()) != FALSE;
}

void LoadReport(ReportRecord& record, const std::string& file)
{
    for (const FieldInfo& field : ReportFields()) {
        std::string raw = ReadRaw(file, field.group, field.key);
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

    int step = 0;
    if (!ContinueSave(step++))
        return false;
    DeleteFileA(temporary.c_str());
    WriteReportValue("Version", "INIVersion", version, temporary);
    for (std::size_t i = 0; i < ReportFields().size(); ++i) {
        if (!ContinueSave(step++))
            return false;
        const FieldInfo& field = ReportFields()[i];
        std::string value = field.kind == FieldKind::YesNo ? std::to_string(record.*field.answer)
                                                           : record.*field.text;
        WriteReportValue(field.group, field.key, value, temporary);
    }
    // Flush the profile writer's cache for this file before it is moved.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, temporary.c_str());
    if (!ContinueSave(step++))
        return false;
    if (!MoveFileExA(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

bool SaveReport(const ReportRecord& record)
{
    return SaveReport(record, kReportFile, GetToolConfigVersion());
}
