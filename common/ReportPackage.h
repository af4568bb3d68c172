#pragma once
// Whether a collector package gathers the installation report Data\Corvidadata.ini. One
// rule for every place that relies on it: the readiness check, Submit and the retry run it
// before anything is sent, and the set-up refuses a package that fails it.
#include <string>
#include <vector>

// A FILES entry of a package, as the package file holds it.
struct PackageFileEntry {
    std::string fileNum, recursive, directory, fileFormat;
};

// The FILES entries in order, up to the first without a Filenum (where the collector stops).
std::vector<PackageFileEntry> ReadPackageFileEntries(const std::string& packageFile);

// True when the entry gathers the report file Data\Corvidadata.ini of `programFolder`:
// its Directory is that Data folder (written with %CURRENTDIR%, ".\" or the full path), or
// the program folder itself when the entry is recursive, and its FileFormat takes the file.
bool CollectsReportFile(const PackageFileEntry& entry, const std::string& programFolder);

// Empty when `packageFile` collects the report of `programFolder`; otherwise why not, in a
// sentence that names the package as `shownAs` (the file's path when empty).
std::string ReportPackageProblem(const std::string& packageFile, const std::string& programFolder,
                                 const std::string& shownAs = std::string());
