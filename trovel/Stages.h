#pragma once
// The stages of a collection run, in the order CTrovelCollector::Run calls them. Each takes
// the run's plan (RunPlan.h) and what an earlier stage returned, and returns its own outcome
// as a value; the definitions object is passed for the log, the configuration and the
// questions of an attended run.
#include <functional>
#include <string>
#include <vector>

#include "RunPlan.h"

class CTrovelDefinitions;

// What gathering chose, in the order it chose it: a file is packed straight from `source`
// under `entry` (its path below the collection folder, "\\"-separated); an item without a
// source is a folder of the archive.
struct GatheredItem {
    std::wstring entry;
    std::wstring source;
};

// What a stage that can fail returns: `failure` says why ("" = done).
struct StageOutcome {
    bool ok = true;
    std::string failure;
};

struct GatherOutcome {
    std::vector<GatheredItem> gathered;
    int missedFiles = 0;  // files/keys that could not be collected, each logged by name
};

struct ArchiveOutcome {
    bool ok = false;
    std::string failure;  // why no whole archive exists
    int missedFiles = 0;  // gathered files gone or unreadable at packing, each logged
};

// The file the upload sends and its name on the server: the zip, or its sealed copy.
struct UploadFile {
    std::string path;
    std::string name;
    bool sealed = false;
};

struct SealOutcome {
    bool ok = false;
    std::string failure;  // the text to report: nothing may then be sent
    UploadFile file;
};

struct UploadOutcome {
    bool ok = false;
    std::string error;  // the error text hosts know (also shown or logged)
    std::string cause;  // why the store failed (the server's reply or the local cause)
};

// Progress of a long stage: called with the percentage to show ("Running...").
using StageProgress = std::function<void(int percent)>;

// Local directory (LocalDirectory.cpp): keeps the nine newest archives of the local
// directory and deletes its other files; folders stay.
void PrepareLocalDirectory(const TrovelRunPlan& plan);

// Description (Description.cpp): creates the collection folder and writes the description
// file into it.
StageOutcome WriteDescription(const TrovelRunPlan& plan, CTrovelDefinitions& definitions);
// The workstation's IPv4 addresses as the description lists them.
std::string LocalAddressList();

// Gathering (Gather.cpp): the packages' FILES entries become gathered items, their
// registry keys exports in the collection folder.
GatherOutcome GatherPackages(const TrovelRunPlan& plan, CTrovelDefinitions& definitions,
                             const StageProgress& progress);

// Packing (Archive.cpp): the collection folder's files and the gathered ones (spent here)
// into m_strZipPath. A partial archive is deleted.
ArchiveOutcome CreateArchive(const TrovelRunPlan& plan, std::vector<GatheredItem> gathered,
                             CTrovelDefinitions& definitions);

// Sealing (Seal.cpp): with a support certificate planned, seals the archive into
// m_strZipPath + ".p7m" and names that file for the upload; without one, the zip itself.
SealOutcome SealArchive(const TrovelRunPlan& plan, CTrovelDefinitions& definitions);

// Upload (Upload.cpp): `file` to the planned FTP target. Each error is logged; none is
// shown in a box.
UploadOutcome UploadArchive(const TrovelRunPlan& plan, const UploadFile& file, CTrovelDefinitions& definitions);
