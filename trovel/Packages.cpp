// Package selection and preparation: shipped packages (base folder "Packages") become
// installed and current package files in the definitions folder.
#include <set>

#include "Definitions.h"
#include "FileTree.h"
#include "FindFiles.h"
#include "Handles.h"
#include "Profile.h"
#include "Text.h"

// Asked by UpdatePackages only when its update list is not empty; a quiet call answers it with
// yes.
const char kDefinitionsUpdateQuestion[] = "Trovel definition files have changed.\n Do you want to use the updates?";

namespace {

// The text after the last backslash, or the whole name without one: "Shared\Net" gives "Net".
std::string LastPart(const std::string& name)
{
    const auto slash = name.rfind('\\');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Items of a "name1,name2," or "a, b" list, trimmed, empties dropped.
std::vector<std::string> ListItems(const std::string& list)
{
    std::vector<std::string> items;
    std::string::size_type start = 0;
    // `<=` lets the item after the last comma be read; the empty item after a trailing "," is
    // dropped, so "a, b," gives "a" and "b".
    while (start <= list.size()) {
        auto comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string item = Trim(list.substr(start, comma - start));
        if (!item.empty())
            items.push_back(item);
        start = comma + 1;
    }
    return items;
}

// Compares trimmed items exactly, with regard to case.
bool ListHas(const std::string& list, const std::string& item)
{
    for (const std::string& present : ListItems(list))
        if (present == item)
            return true;
    return false;
}

// Selection lists hold every name once, each followed by ",".
void AddToSelection(std::string& list, const std::string& item)
{
    // A name already present is not added again: "a," plus "a" stays "a,".
    if (!ListHas(list, item))
        list += item + ",";
}

// Update and missing lists join their names with `separator`.
void AddJoined(std::string& list, const std::string& item, const char* separator)
{
    // The separator goes only between names: "x", then "y" with ", ", gives "x, y".
    if (ListHas(list, item))
        return;
    if (!list.empty())
        list += separator;
    list += item;
}

// A package is in a selection when a selected name, taken by its last path part and
// without "*", is the package's name (file names are compared without regard to case).
bool SelectionHasPackage(const std::string& selection, const std::string& package)
{
    // "Base\Net*" is reduced to "Net" and matches a package named "net".
    const std::string wanted = ToLower(package);
    for (const std::string& item : ListItems(selection))
        if (ToLower(ReplaceAll(LastPart(item), "*", "")) == wanted)
            return true;
    return false;
}

// Package name of a current package file, or empty when the entry is not one.
std::string CurrentPackageName(const FolderEntry& entry)
{
    // 16 is the length of "Current_Package_" and 4 that of ".ini": "Current_Package_Net.ini" gives
    // "Net", keeping the name's own case.
    const std::string lower = ToLower(entry.name);
    if (entry.isFolder || !EndsWith(lower, ".ini") || !StartsWith(lower, "current_package_"))
        return std::string();
    return entry.name.substr(16, entry.name.size() - 16 - 4);
}

std::string InstalledPackageName(const FolderEntry& entry)
{
    const std::string lower = ToLower(entry.name);
    if (entry.isFolder || !EndsWith(lower, ".ini") || !StartsWith(lower, "package_"))
        return std::string();
    // 8 is the length of "package_": "package_Net.ini" gives "Net".
    return entry.name.substr(8, entry.name.size() - 8 - 4);
}

void RemoveFile(const std::string& path)
{
    // The attributes are reset first so that a read-only file can be deleted too; a failure of
    // either call is not reported.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
}

}  // namespace

int CTrovelDefinitionsReader::CountPackages(std::string& list)
{
    list.clear();
    int count = 0;
    // Every name is followed by ",", so the list and the count hold one item per current package
    // file.
    for (const FolderEntry& entry : ListFolder(m_strDefDir)) {
        const std::string name = CurrentPackageName(entry);
        if (name.empty())
            continue;
        list += name + ",";
        ++count;
    }
    return count;
}

int CTrovelDefinitionsReader::SelectedPackage(int index, const std::string& file, std::string& name)
{
    return ReadProfile(file, "SELECT PACKAGE", NumberedKey(index, "Name"), name, 120);
}

int CTrovelDefinitionsReader::IncludedPackage(int index, const std::string& file, std::string& name)
{
    return ReadProfile(file, "INCLUDE PACKAGE", NumberedKey(index, "Name"), name, 120);
}

void CTrovelDefinitionsReader::SelectionList(const std::string& file, std::string& list, int& count)
{
    list.clear();
    count = 0;
    std::string name;
    // Indexes are read from 0 until the first one with no entry, so a gap in the numbering ends
    // the list.
    while (SelectedPackage(count, file, name)) {
        list += name + ",";
        ++count;
    }
}

int CTrovelDefinitionsReader::ReadFileEntry(int index, const std::string& packageFile, TrovelFilesEntry& entry)
{
    entry = TrovelFilesEntry();
    // Only Filenum decides whether entry `index` exists; the other three fields may be absent and
    // then stay empty. The numbers are read limits for each field.
    if (!ReadProfile(packageFile, "FILES", NumberedKey(index, "Filenum"), entry.filenum, 4))
        return 0;
    ReadProfile(packageFile, "FILES", NumberedKey(index, "Recursive"), entry.recursive, 2);
    ReadProfile(packageFile, "FILES", NumberedKey(index, "Directory"), entry.directory, 2000);
    ReadProfile(packageFile, "FILES", NumberedKey(index, "FileFormat"), entry.format, 60);
    for (std::string* field : {&entry.filenum, &entry.recursive, &entry.directory, &entry.format})
        *field = Trim(*field);
    return 1;
}

int CTrovelDefinitionsReader::ReadRegistryEntry(int index, const std::string& packageFile, std::string& key)
{
    return ReadProfile(packageFile, "REGISTRY", NumberedKey(index, "HKEY"), key, 1000);
}

std::string CTrovelDefinitionsReader::CurrentPackageFile(const std::string& name)
{
    // The definitions folder is joined without a separator, so m_strDefDir must already end with a
    // backslash.
    return m_strDefDir + "Current_Package_" + name + ".ini";
}

std::string CTrovelDefinitionsReader::InstalledPackageFile(const std::string& name)
{
    return m_strDefDir + "package_" + name + ".ini";
}

void CTrovelDefinitions::DeleteCurrentPackages()
{
    // Removes every current package file, selected or not.
    for (const FolderEntry& entry : ListFolder(m_strDefDir))
        if (!CurrentPackageName(entry).empty())
            RemoveFile(m_strDefDir + entry.name);
}

void CTrovelDefinitions::KeepCurrentPackages(const std::string& list)
{
    for (const FolderEntry& entry : ListFolder(m_strDefDir)) {
        const std::string name = CurrentPackageName(entry);
        // Only current package files whose names are in the selection survive.
        if (!name.empty() && !SelectionHasPackage(list, name))
            RemoveFile(m_strDefDir + entry.name);
    }
}

void CTrovelDefinitions::ClearSelection()
{
    const std::string file = CurrentConfigFile();
    if (file.empty())
        return;
    std::string text;
    if (!ReadFileText(file, text))
        return;

    // Everything from the "[SELECT PACKAGE]" header onward is cut, including any section after it.
    // A missing file, unreadable text or missing header leaves the file unchanged.
    const auto header = text.find("[SELECT PACKAGE]");
    if (header == std::string::npos)
        return;
    text = Trim(text.substr(0, header)) + "\n\n";
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!WriteWholeFile(file, text))
        WriteLog("Could not write the cleared package selection to '" + file + "'.", false);
}

void CTrovelDefinitions::RefreshCurrent(const std::string& list)
{
    std::string selection = list;
    const std::string main = MainConfigFile();
    // With no list given, the selection comes from the main configuration, each name reduced to
    // its last part without "*".
    if (selection.empty()) {
        std::string name;
        for (int n = 0; SelectedPackage(n, main, name); ++n)
            AddToSelection(selection, ReplaceAll(LastPart(name), "*", ""));
    }

    // When a current configuration exists, its "current_*.ini" files only lose the read-only flag.
    // Otherwise the main configuration is copied to Current_Trovel.ini and the selection is
    // written into it.
    if (!CurrentConfigFile().empty()) {
        for (const FolderEntry& entry : ListFolder(m_strDefDir)) {
            const std::string lower = ToLower(entry.name);
            if (EndsWith(lower, ".ini") && StartsWith(lower, "current_")) {
                const std::string path = m_strDefDir + entry.name;
                SetFileAttributesA(path.c_str(), GetFileAttributesA(path.c_str()) & ~FILE_ATTRIBUTE_READONLY);
            }
        }
    } else if (!main.empty()) {
        const std::string current = m_strDefDir + "Current_Trovel.ini";
        CopyDefinitionFile(main, current);
        int n = 0;
        bool written = true;
        // `&=` still attempts every write, while one failure makes the whole result false.
        for (const std::string& item : ListItems(selection))
            written &= WriteProfileValue(current, "SELECT PACKAGE", NumberedKey(n++, "Name"),
                                         ReplaceAll(LastPart(item), "*", ""));
        if (!written)
            WriteLog("Could not write the package selection to '" + current + "'.", false);
    }

    // Each selected installed file is copied to "Current_" plus its own name, e.g.
    // "Current_package_Net.ini", which CurrentPackageName matches without regard to case.
    for (const FolderEntry& entry : ListFolder(m_strDefDir)) {
        const std::string name = InstalledPackageName(entry);
        if (!name.empty() && SelectionHasPackage(selection, name))
            CopyDefinitionFile(m_strDefDir + entry.name, m_strDefDir + "Current_" + entry.name);
    }
}

int CTrovelDefinitions::UpdatePackages(const std::string& baseDir, const std::string& selection, std::string& updates,
                                       std::string& missing, int quiet, int refreshAll)
{
    // Nothing is updated for unattended runs or after a device change, yet 1 is still returned.
    if (m_bUnattended || m_nDeviceChanged)
        return 1;
    // A quiet full refresh clears the selection and treats every selected name as an update,
    // replacing the updates passed in.
    if (quiet == 1 && refreshAll == 1) {
        ClearSelection();
        updates = selection;
    }
    bool changed = false;
    if (!updates.empty() &&
        AskUser(kDefinitionsUpdateQuestion, MB_YESNO | MB_ICONEXCLAMATION, quiet != 0, true) == IDYES) {
        DeleteCurrentPackages();
        changed = true;
        // Copies are made only when the current configuration sits in a "\Current\" folder.
        if (CurrentConfigFile().find("\\Current\\") != std::string::npos) {
            // Copies go to the definitions folder "Current" under the base folder.
            const std::string shipped = baseDir + "Packages\\";
            const std::string target = baseDir + "Current\\";
            for (const std::string& name : ListItems(selection)) {
                bool copied;
                // Include files are copied under their own names. A package is copied twice, as
                // current and as installed file, and only the current copy decides whether it
                // counts as missing.
                if (name.find("Include_") != std::string::npos) {
                    copied = CopyDefinitionFile(shipped + name + ".ini", target + name + ".ini") == 1;
                } else {
                    const std::string package = LastPart(name);
                    copied = CopyDefinitionFile(shipped + "package_" + package + ".ini",
                                                target + "Current_Package_" + package + ".ini") == 1;
                    CopyDefinitionFile(shipped + "package_" + package + ".ini", target + "package_" + package + ".ini");
                }
                if (!copied)
                    AddJoined(missing, name, ",");
            }
        }
    }
    // `n` advances only for written names, so the keys stay consecutive from 0; SelectionList
    // stops at the first gap. Include names are skipped.
    if (changed) {
        ClearSelection();
        const std::string current = CurrentConfigFile();
        int n = 0;
        bool written = true;
        for (const std::string& name : ListItems(selection))
            if (name.find("Include_") == std::string::npos && !current.empty())
                written &= WriteProfileValue(current, "SELECT PACKAGE", NumberedKey(n++, "Name"), name);
        if (!written)
            WriteLog("Could not write the package selection to '" + current + "'.", false);
    }
    return 1;
}

// Adds the selected and included names of one configuration (or include) file to the
// selection and update lists; includes are followed into their own files.
namespace {
void ScanSelection(CTrovelDefinitions& defs, const std::string& file, const std::string& baseDir,
                   std::string& selection, std::string& updates, std::set<std::string>& visited)
{
    // Paths are lower-cased, so one file spelled in different case is scanned once.
    if (!visited.insert(ToLower(file)).second)
        return;  // an include cycle
    std::string name;
    for (int n = 0; defs.SelectedPackage(n, file, name); ++n) {
        AddToSelection(selection, name);
        // Only names with a folder part are compared with the shipped package for a newer version.
        if (name.find('\\') == std::string::npos)
            continue;
        const std::string package = LastPart(name);
        int found = 1;
        if (defs.IsNewer(baseDir + "Packages\\package_" + package + ".ini", defs.CurrentPackageFile(package), "Package Version",
                    found))
            AddJoined(updates, package, ", ");
    }
    std::vector<std::string> nested;
    for (int n = 0; defs.IncludedPackage(n, file, name); ++n) {
        const auto slash = name.rfind('\\');
        if (slash == std::string::npos)
            continue;
        // A name "Shared\Net" gives the include "Include_Net" and the shipped file
        // "Shared\Include_Net.ini".
        const std::string include = "Include_" + name.substr(slash + 1);
        const std::string shipped = name.substr(0, slash + 1) + include + ".ini";
        const std::string installed = defs.m_strDefDir + include + ".ini";
        int found = 1;
        if (defs.IsNewer(shipped, installed, "Include Version", found))
            AddJoined(updates, include, ", ");
        // An include not yet installed joins the selection so that UpdatePackages copies it.
        if (!FileExists(installed))
            AddToSelection(selection, include);
        nested.push_back(shipped);
    }
    // Included files are scanned after this file's own lists, so a parent's names come first in
    // the selection.
    for (const std::string& include : nested)
        ScanSelection(defs, include, baseDir, selection, updates, visited);
}
}  // namespace

int CTrovelDefinitions::PrepareDefinitions(const std::string& baseDir, std::string& result, int refreshAll,
                                           int refreshPackages)
{
    std::string selection, updates, missing;
    std::set<std::string> visited;
    const std::string main = MainConfigFile();
    if (!main.empty())
        ScanSelection(*this, main, baseDir, selection, updates, visited);

    // refreshAll takes precedence over refreshPackages; UpdatePackages runs after either.
    if (refreshAll == 1) {
        DeleteCurrentPackages();
        RefreshCurrent(selection);
    } else if (refreshPackages == 1) {
        KeepCurrentPackages(selection);
    }
    UpdatePackages(baseDir, selection, updates, missing, refreshPackages, refreshAll);

    if (!missing.empty()) {
        result = "Package '" + missing + "' is missing. Do you want to continue?";
        // Declining removes both configuration files and every current package file and stops the
        // run. An unattended run is not asked and completes.
        if (!m_bUnattended && AskUser(result, MB_YESNO | MB_ICONINFORMATION, false, true) != IDYES) {
            for (const std::string& config : {CurrentConfigFile(), MainConfigFile()})
                if (!config.empty())
                    RemoveFile(config);
            DeleteCurrentPackages();
            return TROVEL_OUTCOME_STOPPED_BY_USER;
        }
    }
    return TROVEL_OUTCOME_COMPLETED;
}
