/*
 * Decides whether a collector package's FILES entries gather the report file Data\Corvidadata.ini
 * of a program folder. Entries are read in numbered order until one has an empty Filenum. Each
 * entry's folder is normalised by lowering case, expanding %currentdir% and ".\" and dropping
 * trailing backslashes, then compared with the lowered program folder. ReportPackageProblem turns
 * the outcome into a sentence, or into empty text when the report is collected.
 */
#include "ReportPackage.h"

#include "Profile.h"
#include "Text.h"

#include <windows.h>
#include <shlwapi.h>

#include <cstdlib>

namespace {

const char kReportFile[] = "Corvidadata.ini";

std::string Profile(const std::string& file, const char* section, const std::string& key)
{
    // Blanks around a value are trimmed, so " 1 " counts as "1" and a blank-only Filenum as empty.
    return Trim(ReadProfileValue(file, section, key));
}

std::string WithoutTrailingBackslash(std::string path)
{
    // The size limit keeps a drive root such as "c:\" whole, while "C:\Prog\\" becomes "C:\Prog".
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

}  // namespace

std::vector<PackageFileEntry> ReadPackageFileEntries(const std::string& packageFile)
{
    std::vector<PackageFileEntry> entries;
    // There is no upper bound. A missing key and an empty Filenum both end the list.
    for (int n = 0;; ++n) {
        PackageFileEntry entry{Profile(packageFile, "FILES", NumberedKey(n, "Filenum")),
                               Profile(packageFile, "FILES", NumberedKey(n, "Recursive")),
                               Profile(packageFile, "FILES", NumberedKey(n, "Directory")),
                               Profile(packageFile, "FILES", NumberedKey(n, "FileFormat"))};
        if (entry.fileNum.empty())
            break;
        entries.push_back(entry);
    }
    return entries;
}

bool CollectsReportFile(const PackageFileEntry& entry, const std::string& programFolder)
{
    // Both sides are lowered so the comparisons ignore case, e.g. "C:\Prog\" becomes "c:\prog".
    const std::string program = ToLower(WithoutTrailingBackslash(programFolder));
    std::string directory = ToLower(Trim(entry.directory));
    // The placeholder is matched in lower case because the directory was lowered first, so
    // "%CURRENTDIR%\Data" becomes "c:\prog\data".
    directory = ReplaceAll(directory, "%currentdir%", program);
    if (StartsWith(directory, ".\\") || directory == ".")
        directory = program + directory.substr(1);
    directory = WithoutTrailingBackslash(directory);

    const std::string format = Trim(entry.fileFormat);
    const bool allFiles = format == "*.*";  // the collector takes every file whatever the count
    // atoi gives 0 for text that is no number, so such a Filenum counts as below 1. PathMatchSpecA
    // tests the report's name against the pattern: "*.ini" takes it, while "*.txt" does not.
    if (!allFiles && (std::atoi(entry.fileNum.c_str()) < 1 || PathMatchSpecA(kReportFile, format.c_str()) == FALSE))
        return false;
    // The Data folder itself counts whether or not the entry is recursive.
    if (directory == program + "\\data")
        return true;
    // The program folder counts only with a nonzero Recursive. Any other folder is rejected.
    return std::atoi(entry.recursive.c_str()) != 0 && directory == program;
}

std::string ReportPackageProblem(const std::string& packageFile, const std::string& programFolder,
                                 const std::string& shownAs)
{
    const std::string name = shownAs.empty() ? packageFile : shownAs;
    // A folder at the package path counts as a missing package.
    const DWORD attributes = GetFileAttributesA(packageFile.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "The collector package " + name + " does not exist: a submission would send no report.";
    const std::vector<PackageFileEntry> entries = ReadPackageFileEntries(packageFile);
    if (entries.empty())
        return "The collector package " + name + " has no FILES entries: a submission would send nothing.";
    // The first entry that collects the report is enough.
    for (const PackageFileEntry& entry : entries)
        if (CollectsReportFile(entry, programFolder))
            return std::string();
    return "The collector package " + name + " does not collect the report (Data\\" + kReportFile +
           "): a submission would send no report.";
}
