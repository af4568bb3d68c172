#pragma once
// Opening a received zip: every entry name checked once where it comes in, every entry
// read whole (structure, CRC, decryption with the password of its marker entry) under
// limits against zip bombs, and written below one destination folder only.
#include <cstdint>
#include <string>
#include <vector>

namespace inbox {

struct ArchiveLimits {
    std::uint64_t maxEntries = 20000;
    std::uint64_t maxEntrySize = std::uint64_t(2) << 30;  // 2 GiB
    std::uint64_t maxTotalSize = std::uint64_t(8) << 30;  // 8 GiB
    // Compression ratio allowed for entries larger than ratioFloor bytes (logs deflate
    // to a tenth; a bomb to a thousandth and less).
    std::uint64_t maxRatio = 200;
    std::uint64_t ratioFloor = 1 << 20;
};

// The marker entry that carries the archive's password in its name.
extern const char* const kPasswordMarker;  // " -PASSWORD="

struct ArchiveEntry {
    std::string rawName;       // as stored in the archive
    std::string name;          // UTF-8, '/' separated
    std::string relativePath;  // where it was written, below the destination ("" for the marker)
    bool folder = false;
    std::uint64_t size = 0;
};

struct ArchiveContents {
    bool ok = false;
    std::string reason;    // why the archive is refused, when !ok
    bool storeFailure = false;  // !ok through no fault of the archive (the disk is full, ...)
    bool hasPassword = false;
    std::vector<ArchiveEntry> entries;  // files and folders, the marker left out
};

// Whether an entry name is safe to write below a folder; if so, `path` receives its
// '/'-separated UTF-8 form (a trailing '/' dropped, `folder` set). Otherwise `reason` says
// why. Backslashes count as separators; names that are not UTF-8 are read as the
// workstation's code page (Windows-1252).
bool CheckEntryName(const std::string& rawName, std::string& path, bool& folder, std::string& reason);

// Verifies the zip at `zipPath` and extracts it into `destination` (an empty folder that
// exists). On failure the destination may hold part of the entries; the caller removes it.
ArchiveContents ExtractArchive(const std::string& zipPath, const std::string& destination, const ArchiveLimits& limits);

}  // namespace inbox
