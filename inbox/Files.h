#pragma once
// File-system edges of the inbox: a file-descriptor owner and the few whole-file
// operations ingest needs. Every write is checked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace inbox {

class FileHandle {
public:
    explicit FileHandle(int fd = -1) : m_fd(fd) {}
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool WriteAll(int fd, const char* data, std::size_t size);

// Creates `path` and every missing level below `base` (which exists). Fails when a level
// is there but is not a real folder (a file or a symbolic link).
bool MakeFolders(const std::string& path, const std::string& base);

// Copies `from` to `to` (created, not replaced), flushed to disk, returning the SHA-256
// of the bytes and their count.
bool CopyAndHash(const std::string& from, const std::string& to, std::string& sha256, std::uint64_t& size,
                 std::string& error);

// Whole small files.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit);
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// rename(2), then the folder's entry flushed.
bool MoveInto(const std::string& from, const std::string& to);

// Removes a tree the inbox made itself (derived files only, never a received archive).
void RemoveTree(const std::string& path);

bool IsFolder(const std::string& path);
bool IsRegularFile(const std::string& path);

// Names in a folder (not "." and ".."), sorted.
std::vector<std::string> ListFolder(const std::string& folder);

}  // namespace inbox
