#pragma once
// Taking in one received file: a copy into the store first (so nothing received is ever
// lost), then the checks, then the index. The stages run in order; the first that fails
// names the reason the archive goes to quarantine.
//
// Store layout (below the store folder):
//   inbox.sqlite                 the index
//   archives/<sha256>.zip|.p7m   every accepted archive, byte for byte as received
//   quarantine/<sha256>.<ext>    every refused one, likewise
//   reports/<sha256>/...         what an accepted archive holds, extracted
//   tmp/                         work in progress (safe to empty while nothing runs)
#include "Archive.h"
#include "Store.h"

#include <cstdint>
#include <string>

namespace inbox {

struct IngestOptions {
    std::string keyFile;  // private key for sealed archives ("" = none)
    ArchiveLimits limits;
    bool keepSource = false;  // leave the received file where it is (tests, benchmarks)
};

enum class IngestOutcome {
    Stored,       // a new report (perhaps marked a duplicate of an earlier one)
    SameBytes,    // these bytes were received before: counted, not stored again
    Quarantined,  // refused, with its reason
    Failed,       // could not be taken in now (store not writable, ...); the file stays
};

struct IngestResult {
    IngestOutcome outcome = IngestOutcome::Failed;
    std::int64_t id = 0;
    std::int64_t duplicateOf = 0;
    std::string reason;  // Quarantined / Failed
};

// Takes in the file at `path`. Removes it from its folder once its bytes are safe in the
// store, unless options.keepSource.
IngestResult IngestFile(Store& store, const std::string& path, const IngestOptions& options);
// The same, with a failure of the database reported as the outcome Failed (the file
// stays), so a service goes on with the next file.
IngestResult TakeIn(Store& store, const std::string& path, const IngestOptions& options);

// The report file's canonical content (every catalogue key with its stored value), whose
// hash marks a second upload of the same report.
std::string ReportContentHash(const std::vector<std::pair<std::string, std::string>>& values);

// The name of the private key file that a store may hold.
extern const char* const kStoreKeyFile;  // "private-key.pem"

}  // namespace inbox
