/*
 * Thin POSIX helpers used by ingest. A move-only FileHandle closes its descriptor. Writes loop
 * until every byte is out. Copying hashes the same bytes with OpenSSL SHA-256 as it writes them.
 * Opens of existing files use O_NOFOLLOW, and the type checks use lstat, so symbolic links are
 * never followed.
 */
#include "Files.h"

#include "Text.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace inbox {

FileHandle::~FileHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        // The old descriptor is closed before taking over the other's, and the source is left at
        // -1 so it closes nothing.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    // A short write moves on with the rest; EINTR retries. Any other error returns false with
    // errno still set, which callers turn into text.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool MakeFolders(const std::string& path, const std::string& base)
{
    if (path.size() < base.size() || path.compare(0, base.size(), base) != 0)
        return false;
    // Each prefix of `path` after `base` is made in turn. With base "/s" and path "/s/a/b", it
    // makes "/s/a" and then "/s/a/b". A path equal to base makes nothing and succeeds.
    std::size_t pos = base.size();
    while (pos < path.size()) {
        std::size_t end = path.find('/', pos + 1);
        if (end == std::string::npos)
            end = path.size();
        std::string level = path.substr(0, end);
        if (::mkdir(level.c_str(), 0755) != 0) {
            struct stat st;
            // An existing level is accepted only when lstat shows a real folder, so a symbolic
            // link to a folder fails.
            if (errno != EEXIST || ::lstat(level.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return false;
        }
        pos = end;
    }
    return true;
}

bool CopyAndHash(const std::string& from, const std::string& to, std::string& sha256, std::uint64_t& size,
                 std::string& error)
{
    FileHandle in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in) {
        error = "cannot open " + from + ": " + std::strerror(errno);
        return false;
    }
    // O_EXCL refuses an existing target. Mode 0444 leaves the copy read-only.
    FileHandle out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444));
    if (!out) {
        error = "cannot create " + to + ": " + std::strerror(errno);
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr);
    std::vector<char> buffer(1 << 20);
    size = 0;
    for (;;) {
        ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = "cannot read " + from + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        // The hash is fed the exact bytes that are written, so the digest describes the stored
        // copy.
        EVP_DigestUpdate(md.get(), buffer.data(), static_cast<std::size_t>(n));
        if (!WriteAll(out.get(), buffer.data(), static_cast<std::size_t>(n))) {
            error = "cannot write " + to + ": " + std::strerror(errno);
            return false;
        }
        size += static_cast<std::uint64_t>(n);
    }
    // The data is flushed before the digest is finalised, so success means the bytes are on disk.
    if (::fsync(out.get()) != 0) {
        error = "cannot flush " + to + ": " + std::strerror(errno);
        return false;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(md.get(), digest, &length);
    sha256 = ToHex(digest, length);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit)
{
    FileHandle in(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in)
        return false;
    bytes.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in.get(), buffer, sizeof(buffer));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        // A file of exactly `limit` bytes passes; one byte more returns false.
        if (bytes.size() + static_cast<std::size_t>(n) > limit)
            return false;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    // Truncates any existing file, and does not flush.
    FileHandle out(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    return out && WriteAll(out.get(), bytes.data(), bytes.size());
}

bool MoveInto(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return false;
    // The containing folder is fsynced so the rename itself persists. For "/x" the folder text is
    // empty, so "/" is opened. A failure at this point still returns true.
    std::string folder = to.substr(0, to.rfind('/'));
    FileHandle dir(::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir)
        ::fsync(dir.get());
    return true;
}

void RemoveTree(const std::string& path)
{
    ::nftw(
        path.c_str(),
        [](const char* name, const struct stat*, int, struct FTW*) { return ::remove(name) == 0 ? 0 : 0; }, 16,
        FTW_DEPTH | FTW_PHYS);
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    // An unreadable folder yields an empty list.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return names;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace inbox
