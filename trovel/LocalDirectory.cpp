// The local directory before a run: the nine newest archives stay, its other files go.
#include "Stages.h"

#include "FindFiles.h"
#include "Text.h"
#include "WidePath.h"

#include <algorithm>

namespace {

const int kKeepPlaces = 9;

// An archive of the keep set, with its last-write time as a FILETIME count.
struct KeptArchive {
    std::string name;
    unsigned long long written = 0;
};

unsigned long long WriteTime(const FoundEntry& found)
{
    return (static_cast<unsigned long long>(found.lastWrite.dwHighDateTime) << 32) | found.lastWrite.dwLowDateTime;
}

// Calls `visit(found)` for every entry of `folder` whose name does not begin with ".".
template <typename Visit>
void ListEntries(const std::string& folder, Visit visit)
{
    FindFiles list(AnsiToWide(folder));
    for (FoundEntry found; list.Next(found);)
        if (found.name[0] != L'.')
            visit(found);
}

}  // namespace

void PrepareLocalDirectory(const TrovelRunPlan& plan)
{
    const std::string& localDir = plan.m_strLocalDir;
    if (localDir.empty())
        return;

    // The keep set: the nine newest archives, in a fixed set of places however many exist.
    // Times are compared in full so archives made minutes apart keep their order.
    KeptArchive places[kKeepPlaces];
    int count = 0;
    ListEntries(localDir, [&](const FoundEntry& found) {
        const std::string name = WideToAnsi(found.name);
        if (!EndsWith(ToLower(name), "zip"))
            return;
        KeptArchive entry;
        entry.name = name;
        entry.written = WriteTime(found);
        ++count;
        if (count <= kKeepPlaces) {
            places[count - 1] = entry;
            if (count == kKeepPlaces)
                std::stable_sort(places, places + kKeepPlaces,
                                 [](const KeptArchive& a, const KeptArchive& b) { return a.written < b.written; });
            return;
        }
        for (int k = kKeepPlaces - 1; k >= 1; --k) {
            if (places[k].written < entry.written) {
                for (int m = 0; m < k; ++m)
                    places[m] = places[m + 1];
                places[k] = entry;
                return;
            }
        }
    });

    if (count >= 8) {
        ListEntries(localDir, [&](const FoundEntry& found) {
            if (found.IsFolder())
                return;  // old collection folders are left alone
            const std::string lower = ToLower(WideToAnsi(found.name));
            for (int i = 0; i < kKeepPlaces; ++i)
                if (!places[i].name.empty() && ToLower(places[i].name) == lower)
                    return;
            DeleteFileW((AnsiToWide(localDir) + found.name).c_str());
        });
    }
}
