/*
 * Takes one received file into the store. The bytes are first copied and hashed into a private
 * work folder under tmp; known bytes are only counted again. A sealed file is opened, then every
 * entry is extracted under limits, and the report and description are located and parsed. The
 * archive and its extracted folder are renamed into archives/ and reports/, named by hash, before
 * the index is written. An archive-side problem moves the copy to quarantine. A store-side problem
 * returns with the source left in place. The source is removed only after its bytes are recorded,
 * and never with keepSource. TakeIn turns a thrown StoreError into a Failed result.
 */
#include "Ingest.h"

#include "DescriptionText.h"
#include "Files.h"
#include "ReportFile.h"
#include "Sealed.h"
#include "Text.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace inbox {

const char* const kStoreKeyFile = "private-key.pem";

namespace {

const char* const kReportFileName = "corvidadata.ini";  // compared in lower case

std::string BaseName(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && AsciiLower(text.substr(text.size() - suffix.size())) == suffix;
}

// What the archive's report and description are, once found among its entries.
struct Located {
    const ArchiveEntry* report = nullptr;
    const ArchiveEntry* description = nullptr;
    std::string problem;
};

// The report is Corvidadata.ini in a package folder (one level down); the description is
// the text file at the top named like the archive, or the only text file at the top.
Located Locate(const ArchiveContents& contents, const std::string& archiveName)
{
    Located found;
    std::string stem = archiveName;
    // ".p7m" is stripped before ".zip", so "site.zip.p7m" gives the stem "site".
    for (const char* ext : {".p7m", ".zip"})
        if (EndsWithNoCase(stem, ext))
            stem.resize(stem.size() - std::strlen(ext));
    std::vector<const ArchiveEntry*> texts;
    for (const ArchiveEntry& entry : contents.entries) {
        if (entry.folder)
            continue;
        // Top-level .txt files are candidate descriptions. The report must sit exactly one level
        // down; deeper copies are ignored.
        std::string::size_type slash = entry.relativePath.find('/');
        if (slash == std::string::npos) {
            if (EndsWithNoCase(entry.relativePath, ".txt"))
                texts.push_back(&entry);
            continue;
        }
        if (entry.relativePath.find('/', slash + 1) == std::string::npos &&
            AsciiLower(entry.relativePath.substr(slash + 1)) == kReportFileName) {
            if (found.report) {
                found.problem = "two installation reports in the archive";
                return found;
            }
            found.report = &entry;
        }
    }
    if (!found.report) {
        found.problem = "no installation report (Corvidadata.ini in a package folder) in the archive";
        return found;
    }
    // The name match ignores ASCII case, and a later match replaces an earlier one. Without a
    // match, a description is used only when there is exactly one top-level text file.
    for (const ArchiveEntry* text : texts)
        if (AsciiLower(text->relativePath) == AsciiLower(NameToUtf8(stem) + ".txt"))
            found.description = text;
    if (!found.description && texts.size() == 1)
        found.description = texts[0];
    return found;
}

std::string ExtensionOf(bool sealed)
{
    return sealed ? ".p7m" : ".zip";
}

}  // namespace

std::string ReportContentHash(const std::vector<std::pair<std::string, std::string>>& values)
{
    std::string canonical;
    // Each pair becomes a "key=value\n" line in the given order, so the same values in another
    // order give another hash.
    for (const auto& kv : values)
        canonical += kv.first + "=" + kv.second + "\n";
    return Sha256Hex(canonical);
}

IngestResult IngestFile(Store& store, const std::string& path, const IngestOptions& options)
{
    IngestResult result;
    const std::string root = store.Folder();
    // The store's subfolders are made, or checked, on every call.
    for (const char* folder : {"archives", "quarantine", "reports", "tmp"}) {
        if (!MakeFolders(root + "/" + folder, root)) {
            result.reason = "the store folder " + root + "/" + folder + " cannot be made";
            return result;
        }
    }
    if (!IsRegularFile(path)) {
        result.reason = "not a regular file";
        return result;
    }

    // 1. The received bytes, safe in the store before anything else happens to them.
    std::string pattern = root + "/tmp/ingest-XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr) {
        result.reason = "the store's tmp folder cannot be written: " + std::string(std::strerror(errno));
        return result;
    }
    const std::string work = pattern;
    // Whatever is left in the work folder at the end is derived or already moved away.
    struct WorkFolder {
        std::string path;
        ~WorkFolder() { RemoveTree(path); }
    } workFolder{work};
    const std::string copy = work + "/received";
    std::string sha256, error;
    std::uint64_t size = 0;
    if (!CopyAndHash(path, copy, sha256, size, error)) {
        result.reason = error;
        return result;
    }
    // Called only once the bytes are recorded in the index, as stored, quarantined or already
    // received.
    auto forgetSource = [&]() {
        if (!options.keepSource)
            ::unlink(path.c_str());
    };

    // 2. The same bytes again: counted, stored once.
    if (std::optional<std::int64_t> existing = store.FindArchive(sha256)) {
        store.NoteReceivedAgain(*existing);
        forgetSource();
        result.outcome = IngestOutcome::SameBytes;
        result.id = *existing;
        return result;
    }

    ReceivedArchive archive;
    archive.archiveName = BaseName(path);
    archive.sha256 = sha256;
    archive.size = static_cast<std::int64_t>(size);
    archive.sealed = EndsWithNoCase(archive.archiveName, ".p7m");

    const std::string extracted = work + "/contents";
    const std::string opened = work + "/inner.zip";
    auto quarantine = [&](const std::string& reason) {
        // The quarantined copy is named by its hash, so the sender's file name never becomes a
        // path in the store.
        archive.archivePath = "quarantine/" + sha256 + ExtensionOf(archive.sealed);
        if (!MoveInto(copy, root + "/" + archive.archivePath)) {
            result.reason = "the archive cannot be moved into quarantine: " + std::string(std::strerror(errno));
            return result;
        }
        result.id = store.AddQuarantine(archive, reason);
        result.outcome = IngestOutcome::Quarantined;
        result.reason = reason;
        forgetSource();
        return result;
    };

    // 3. A sealed archive opened with the centre's key.
    std::string zipPath = copy;
    if (archive.sealed) {
        std::string reason;
        SealedOutcome sealed = OpenSealed(copy, options.keyFile, opened, reason);
        // NotTried does not quarantine. The source file stays where it is, to be taken in on a
        // later run.
        if (sealed == SealedOutcome::NotTried) {
            result.reason = reason;
            return result;
        }
        if (sealed == SealedOutcome::Refused)
            return quarantine(reason);
        zipPath = opened;
    }

    // 4. Every entry checked and extracted.
    if (::mkdir(extracted.c_str(), 0755) != 0) {
        result.reason = "the store cannot be written";
        return result;
    }
    ArchiveContents contents = ExtractArchive(zipPath, extracted, options.limits);
    // A store-side failure leaves the source for a retry; only a fault of the archive itself leads
    // to quarantine.
    if (contents.storeFailure) {
        result.reason = contents.reason;
        return result;
    }
    if (!contents.ok)
        return quarantine(contents.reason);

    // 5. The report and the description found and read.
    Located located = Locate(contents, archive.archiveName);
    if (!located.problem.empty())
        return quarantine(located.problem);
    std::string reportBytes;
    // The report file may be up to 1 MiB; anything larger, or unreadable, quarantines the archive.
    if (!ReadWholeFile(extracted + "/" + located.report->relativePath, reportBytes, 1 << 20))
        return quarantine("the installation report is larger than a report can be");
    ReportFileContent report = ReadReportFile(reportBytes);
    if (!report.readable)
        return quarantine(report.problem);

    NewReport add;
    add.values = report.values;
    add.iniVersion = report.version;
    add.contentSha256 = ReportContentHash(report.values);
    if (located.description) {
        std::string text;
        // A description that cannot be read within 1 MiB is left out; the report is still stored.
        if (ReadWholeFile(extracted + "/" + located.description->relativePath, text, 1 << 20))
            add.description = ParseDescription(text);
    }

    // 6. Into place: the archive, what it holds, then the index.
    archive.archivePath = "archives/" + sha256 + ExtensionOf(archive.sealed);
    add.extractedFolder = "reports/" + sha256;
    const std::string finalFolder = root + "/" + add.extractedFolder;
    RemoveTree(finalFolder);  // left by an earlier attempt that did not reach the index
    if (!MoveInto(extracted, finalFolder) || !MoveInto(copy, root + "/" + archive.archivePath)) {
        result.reason = "the store cannot be written: " + std::string(std::strerror(errno));
        return result;
    }
    for (const ArchiveEntry& entry : contents.entries) {
        if (entry.folder)
            continue;
        // Only files are listed, each with its path under reports/<sha256>.
        add.files.push_back({entry.name, add.extractedFolder + "/" + entry.relativePath,
                             static_cast<std::int64_t>(entry.size)});
    }
    add.archive = archive;
    result.id = store.AddReport(add);
    // The store decides duplicateOf when the report is added, so it is read back afterwards.
    if (std::optional<ReportDetail> stored = store.GetReport(result.id))
        result.duplicateOf = stored->summary.duplicateOf;
    result.outcome = IngestOutcome::Stored;
    forgetSource();
    return result;
}

IngestResult TakeIn(Store& store, const std::string& path, const IngestOptions& options)
{
    // Any StoreError from the steps above becomes a Failed result carrying its message, so the
    // caller can go on with the next file.
    try {
        return IngestFile(store, path, options);
    } catch (const StoreError& e) {
        IngestResult result;
        result.outcome = IngestOutcome::Failed;
        result.reason = e.what();
        return result;
    }
}

}  // namespace inbox
