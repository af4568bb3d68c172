#pragma once
// `inbox watch`: the upload folder watched with inotify; a file is taken only when it is
// complete, that is closed after writing (or moved in) and unchanged for a settling time.
#include "Ingest.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace inbox {

using Clock = std::chrono::steady_clock;

struct FileState {
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileState& o) const { return size == o.size && mtimeNs == o.mtimeNs; }
    bool operator!=(const FileState& o) const { return !(*this == o); }
};

// Which files of a folder are complete. Plain logic, fed by the watcher's events.
class ArrivalTracker {
public:
    explicit ArrivalTracker(std::chrono::milliseconds settle) : m_settle(settle) {}

    // The file was written to: it is open, not a candidate until it is closed again.
    void Written(const std::string& name, Clock::time_point now);
    // The file was closed after writing, moved in, or found when watching began.
    void Closed(const std::string& name, const FileState& state, Clock::time_point now);
    // The file left the folder.
    void Gone(const std::string& name);

    // The candidates whose settling time has passed and whose state (`stat`, empty when the
    // file is gone) is what it was when they were closed; they leave the tracker. A
    // candidate that changed meanwhile starts its settling time again.
    std::vector<std::string> Ready(Clock::time_point now,
                                   const std::function<std::optional<FileState>(const std::string&)>& stat);

    // When the next candidate is due, if any.
    std::optional<Clock::time_point> NextDue() const;

private:
    struct Candidate {
        bool closed = false;
        FileState state;
        Clock::time_point due;
    };
    std::chrono::milliseconds m_settle;
    std::map<std::string, Candidate> m_files;
};

struct WatchOptions {
    std::chrono::milliseconds settle{2000};
    std::chrono::milliseconds retry{30000};  // a file that could not be taken is tried again
};

// Watches `folder` until SIGTERM or SIGINT, taking in every complete file (those there at
// the start too). `report` is told each outcome. Returns false when the folder cannot be
// watched.
bool WatchFolder(Store& store, const std::string& folder, const IngestOptions& ingest, const WatchOptions& options,
                 const std::function<void(const std::string&, const IngestResult&)>& report, std::string& error);

// Whether a name in the upload folder is one to take (not hidden, not a partial upload's
// temporary name).
bool IsCandidateName(const std::string& name);

}  // namespace inbox
