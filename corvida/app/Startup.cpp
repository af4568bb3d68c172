/*
 * Startup bookkeeping: creates the report folder, copies a seed report into place on a machine
 * whose name contains a fixed digit sequence when no report exists yet, then runs the first-launch
 * check.
 */
#include "CorvidaApp.h"

#include "FileTree.h"
#include "ReportStore.h"
#include "StateRegistry.h"
#include "SystemFacts.h"

bool IsDeveloperMachineName(const std::string& computerName)
{
    return computerName.find("90521") != std::string::npos;
}

void SeedDeveloperReport(bool developerMachine)
{
    if (!developerMachine || FileExists(kReportFile))
        return;
    // The existence check above already stopped any overwrite; resetting the attributes keeps a
    // read-only source from leaving the report read-only.
    if (CopyFileA(".\\Dataini\\Corvidadata.ini", kReportFile, FALSE))
        SetFileAttributesA(kReportFile, FILE_ATTRIBUTE_NORMAL);
}

void RunStartupBookkeeping()
{
    CreateFolderPath(kReportFolder);
    SeedDeveloperReport(IsDeveloperMachineName(ComputerName()));
    CheckFirstLaunch();
}
