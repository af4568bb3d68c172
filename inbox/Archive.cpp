/*
 * Unpacks a zip archive into a destination folder with libzip, refusing the archive at the first
 * problem found. ExtractArchive makes two passes. The first reads every entry's header, takes out
 * at most one password marker entry, and checks names through CheckEntryName and declared sizes
 * against the limits. Only then does the second pass create folders and files and stream each
 * entry in 64 KiB chunks, checking what it reads against the declared size. Every failure returns
 * the result with ok false and a reason; storeFailure is set only when creating or writing local
 * folders or files failed.
 */
#include "Archive.h"

#include "Files.h"
#include "Text.h"

#include <zip.h>

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace inbox {

// An entry named with this prefix carries the archive's password in the rest of its name and is
// not unpacked.
const char* const kPasswordMarker = " -PASSWORD=";

namespace {

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;
using ZipEntryFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Compares the part before the first dot, lowercased, with trailing spaces dropped. "Con .txt"
// gives "con" and matches, and "lpt7.log" matches; "com10" has five characters and does not.
bool IsDeviceName(const std::string& component)
{
    std::string base = AsciiLower(component.substr(0, component.find('.')));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    static const char* const names[] = {"con", "prn", "aux", "nul"};
    for (const char* name : names)
        if (base == name)
            return true;
    if (base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) && base[3] >= '0' &&
        base[3] <= '9')
        return true;
    return false;
}

// Shows a name inside a reason: the name is converted by NameToUtf8, control bytes are written as
// escapes (so a tab becomes \x09), and the whole is set in double quotes.
std::string Quoted(const std::string& rawName)
{
    std::string out;
    for (unsigned char c : NameToUtf8(rawName)) {
        if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof(buffer), "\\x%02x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return "\"" + out + "\"";
}

// PK followed by the bytes 3,4 or 5,6 are the zip local header and end-of-directory signatures, so
// an empty archive also counts.
bool StartsWithZipMagic(const char* data, std::size_t size)
{
    return size >= 4 && data[0] == 'P' && data[1] == 'K' &&
           ((data[2] == 3 && data[3] == 4) || (data[2] == 5 && data[3] == 6));
}

// Whether the file begins as a zip does (so a missing directory means it was cut short).
bool StartsWithLocalHeader(const std::string& path)
{
    FileHandle in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    char head[4];
    // A file that cannot be opened, or one shorter than 4 bytes, counts as not a zip.
    return in && ::read(in.get(), head, 4) == 4 && StartsWithZipMagic(head, 4);
}

}  // namespace

// On success, path holds the name's parts joined by '/', and folder tells whether the name ended
// in a slash. "docs\a.txt" gives "docs/a.txt", "docs/" gives "docs" as a folder, and "a//b" fails
// on its empty part. On failure only reason is meaningful.
bool CheckEntryName(const std::string& rawName, std::string& path, bool& folder, std::string& reason)
{
    if (rawName.empty()) {
        reason = "an entry without a name";
        return false;
    }
    if (rawName.size() > 1024) {
        reason = "an entry name longer than 1024 bytes";
        return false;
    }
    // Control bytes are checked in the raw name, before conversion.
    for (unsigned char c : rawName) {
        if (c < 0x20 || c == 0x7F) {
            reason = "a control character in the entry name " + Quoted(rawName);
            return false;
        }
    }
    std::string name = NameToUtf8(rawName);
    // Backslashes count as separators, so that the checks below see every part.
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (name[0] == '/') {
        reason = "an absolute path in the entry name " + Quoted(rawName);
        return false;
    }
    // Only one trailing slash is dropped, so "a//" still fails on an empty part.
    folder = name.back() == '/';
    if (folder)
        name.pop_back();
    path.clear();
    std::size_t pos = 0;
    // The condition is <= so that the part after the last slash is checked too; for "a/b", pos
    // moves through 0, 2 and then 4, and the loop ends.
    while (pos <= name.size()) {
        std::size_t end = name.find('/', pos);
        if (end == std::string::npos)
            end = name.size();
        std::string component = name.substr(pos, end - pos);
        if (component.empty()) {
            reason = "an empty folder name in the entry name " + Quoted(rawName);
            return false;
        }
        if (component == "." || component == "..") {
            reason = "a \"" + component + "\" folder in the entry name " + Quoted(rawName);
            return false;
        }
        if (component.find(':') != std::string::npos) {
            reason = "a drive letter or stream name (\":\") in the entry name " + Quoted(rawName);
            return false;
        }
        if (IsDeviceName(component)) {
            reason = "a device name in the entry name " + Quoted(rawName);
            return false;
        }
        if (component.size() > 255) {
            reason = "a name part longer than 255 bytes in the entry name " + Quoted(rawName);
            return false;
        }
        path += (path.empty() ? "" : "/") + component;
        pos = end + 1;
    }
    return true;
}

ArchiveContents ExtractArchive(const std::string& zipPath, const std::string& destination, const ArchiveLimits& limits)
{
    ArchiveContents result;
    // Both lambdas return a copy of result, so each failure is a single return statement.
    auto fail = [&](const std::string& reason) {
        result.ok = false;
        result.reason = reason;
        return result;
    };
    auto storeFault = [&](const std::string& reason) {
        result.storeFailure = true;
        return fail(reason);
    };

    int error = 0;
    ZipArchive archive(zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        std::string text = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        // Without a readable directory, the first bytes tell a cut-off zip from some other file.
        if (error == ZIP_ER_NOZIP)
            return fail(StartsWithLocalHeader(zipPath) ? "a truncated zip archive (its directory is missing)"
                                                       : "not a zip archive");
        if (error == ZIP_ER_EXISTS)
            return fail("two entries with the same name");
        if (error == ZIP_ER_INCONS)
            return fail("a damaged or truncated zip archive (" + text + ")");
        return fail("the zip archive cannot be opened (" + text + ")");
    }
    zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // An error value (-1) and zero entries both end here.
    if (count <= 0)
        return fail("an empty zip archive");
    if (static_cast<std::uint64_t>(count) > limits.maxEntries)
        return fail("more than " + std::to_string(limits.maxEntries) + " entries");

    // First pass: names, the marker, declared sizes.
    struct Planned {
        zip_uint64_t index;
        ArchiveEntry entry;
        bool encrypted;
    };
    std::vector<Planned> planned;
    std::string password;
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0)
            return fail(std::string("an unreadable entry (") + zip_strerror(archive.get()) + ")");
        std::string rawName = st.name ? st.name : "";
        // Only a top-level name with the marker prefix counts; a second such entry fails the
        // archive.
        if (rawName.compare(0, std::strlen(kPasswordMarker), kPasswordMarker) == 0 &&
            rawName.find('/') == std::string::npos && rawName.find('\\') == std::string::npos) {
            if (result.hasPassword)
                return fail("two password marker entries");
            result.hasPassword = true;
            password = rawName.substr(std::strlen(kPasswordMarker));
            continue;
        }
        Planned p{static_cast<zip_uint64_t>(i), {}, st.encryption_method != ZIP_EM_NONE};
        p.entry.rawName = rawName;
        std::string reason;
        if (!CheckEntryName(rawName, p.entry.relativePath, p.entry.folder, reason))
            return fail(reason);
        p.entry.name = p.entry.relativePath + (p.entry.folder ? "/" : "");
        p.entry.size = st.size;
        if (st.size > limits.maxEntrySize)
            return fail("the entry " + Quoted(rawName) + " unpacks to more than " +
                        std::to_string(limits.maxEntrySize) + " bytes");
        // The ratio is checked only above ratioFloor, using integer division and taking a zero
        // compressed size as 1: 10,000,000 bytes from 1,000 gives 10,000.
        if (st.size > limits.ratioFloor && st.size / (st.comp_size ? st.comp_size : 1) > limits.maxRatio)
            return fail("the entry " + Quoted(rawName) + " is compressed more than " + std::to_string(limits.maxRatio) +
                        " to 1 (a zip bomb?)");
        total += st.size;
        // The running total of declared sizes caps the whole unpack before any byte is written.
        if (total > limits.maxTotalSize)
            return fail("the entries unpack to more than " + std::to_string(limits.maxTotalSize) + " bytes");
        planned.push_back(p);
    }
    // One password serves every encrypted entry; an empty one is never set.
    if (!password.empty())
        zip_set_default_password(archive.get(), password.c_str());

    // Second pass: every entry read whole and written below the destination.
    std::vector<char> buffer(1 << 16);
    for (const Planned& p : planned) {
        const std::string target = destination + "/" + p.entry.relativePath;
        // For a file, the parent is everything before the last slash, which is at least
        // destination, since target always contains a slash.
        std::string parent = p.entry.folder ? target : target.substr(0, target.rfind('/'));
        if (!MakeFolders(parent, destination)) {
            // EEXIST or ENOTDIR means that an earlier entry left a file where a folder is needed,
            // which counts against the archive rather than the store.
            if (errno == EEXIST || errno == ENOTDIR)
                return fail("the entry " + Quoted(p.entry.rawName) + " clashes with another entry's name");
            return storeFault("the entry " + Quoted(p.entry.rawName) + " cannot be written (" + std::strerror(errno) + ")");
        }
        // Folders are recorded once created; no data is read for them.
        if (p.entry.folder) {
            result.entries.push_back(p.entry);
            continue;
        }
        if (p.encrypted && password.empty())
            return fail("the entry " + Quoted(p.entry.rawName) + " is encrypted and the archive has no password marker");
        ZipEntryFile in(zip_fopen_index(archive.get(), p.index, 0));
        if (!in) {
            int code = zip_error_code_zip(zip_get_error(archive.get()));
            if (code == ZIP_ER_WRONGPASSWD)
                return fail("wrong password for the entry " + Quoted(p.entry.rawName));
            if (code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_COMPNOTSUPP)
                return fail("the entry " + Quoted(p.entry.rawName) + " uses an unsupported method");
            return fail("the entry " + Quoted(p.entry.rawName) + " cannot be read (" + zip_strerror(archive.get()) + ")");
        }
        // O_EXCL: two entries with one name never overwrite each other; O_NOFOLLOW: the
        // destination holds only what this function made.
        FileHandle out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        // With O_EXCL, an earlier entry with the same path ends here, such as folder "a/" before
        // file "a".
        if (!out && errno == EEXIST)
            return fail("two entries with the same name: " + Quoted(p.entry.rawName));
        if (!out)
            return storeFault("the entry " + Quoted(p.entry.rawName) + " cannot be written (" + std::strerror(errno) + ")");
        std::uint64_t written = 0;
        bool first = true;
        for (;;) {
            // Reads at most 64 KiB at a time into the buffer shared by all entries.
            zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
            if (n < 0) {
                int code = zip_error_code_zip(zip_file_get_error(in.get()));
                if (code == ZIP_ER_CRC)
                    return fail(p.encrypted ? "wrong password or damaged data (CRC) in the entry " + Quoted(p.entry.rawName)
                                            : "a CRC error in the entry " + Quoted(p.entry.rawName));
                if (code == ZIP_ER_WRONGPASSWD)
                    return fail("wrong password for the entry " + Quoted(p.entry.rawName));
                return fail("the entry " + Quoted(p.entry.rawName) + " is damaged (" +
                            zip_file_strerror(in.get()) + ")");
            }
            if (n == 0)
                break;
            // Only the first chunk is checked, so a nested archive is caught by its opening
            // signature.
            if (first && StartsWithZipMagic(buffer.data(), static_cast<std::size_t>(n)))
                return fail("an archive inside the archive: " + Quoted(p.entry.rawName));
            first = false;
            written += static_cast<std::uint64_t>(n);
            // Checked before the chunk is written, so no file grows past its declared size.
            if (written > p.entry.size)
                return fail("the entry " + Quoted(p.entry.rawName) + " unpacks to more than it declares");
            if (!WriteAll(out.get(), buffer.data(), static_cast<std::size_t>(n)))
                return storeFault(std::string("the store cannot be written (") + std::strerror(errno) + ")");
        }
        // Compared once the end of the data is reached, so an entry shorter than declared is
        // refused even though its bytes are already on disk.
        if (written != p.entry.size)
            return fail("the entry " + Quoted(p.entry.rawName) + " is shorter than it declares");
        result.entries.push_back(p.entry);
    }
    // ok is set only after every planned entry is written; entries lists them in archive order,
    // without the marker.
    result.ok = true;
    return result;
}

}  // namespace inbox
