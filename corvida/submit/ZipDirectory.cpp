/*
 * Lists a ZIP archive's entries (name, CRC, size) from its central directory, and computes a
 * file's zlib CRC-32 and byte count. ReadZipDirectory reads the file's tail and scans it backwards
 * for the end record. That record gives the directory's place, which is read in one piece and
 * walked header by header. Any bound, signature or length that does not fit makes it return false.
 * The helpers decode little-endian fields from string buffers and read exact byte ranges.
 */
#include "ZipDirectory.h"

#include "Handles.h"

#include <windows.h>
#include <zlib.h>

namespace {

const uint32_t kEndSignature = 0x06054b50;
const uint32_t kEntrySignature = 0x02014b50;
const size_t kEndRecordSize = 22;
const size_t kEntryHeaderSize = 46;
const size_t kMaxCommentSize = 0xFFFF;

uint16_t U16(const std::string& bytes, size_t at)
{
    // Little-endian: the byte at `at` is the low byte. Each char is cast to unsigned char before
    // shifting, so a byte above 0x7F does not sign-extend.
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}

uint32_t U32(const std::string& bytes, size_t at)
{
    return static_cast<uint32_t>(U16(bytes, at)) | static_cast<uint32_t>(U16(bytes, at + 2)) << 16;
}

FileHandle OpenForReading(const std::string& path)
{
    return FileHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
}

bool FileSize(HANDLE file, uint64_t& size)
{
    LARGE_INTEGER value;
    if (!GetFileSizeEx(file, &value))
        return false;
    size = static_cast<uint64_t>(value.QuadPart);
    return true;
}

// Exactly `count` bytes from `offset`, or false.
bool ReadAt(HANDLE file, uint64_t offset, size_t count, std::string& bytes)
{
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN))
        return false;
    bytes.assign(count, '\0');
    size_t done = 0;
    while (done < count) {
        DWORD got = 0;
        // A zero-byte read means the file ended before `count` bytes arrived; returning false here
        // also keeps the loop from spinning.
        if (!ReadFile(file, &bytes[done], static_cast<DWORD>(count - done), &got, nullptr) || got == 0)
            return false;
        done += got;
    }
    return true;
}

}  // namespace

bool ReadZipDirectory(const std::string& path, std::vector<ZipEntryInfo>& entries)
{
    entries.clear();
    const FileHandle file = OpenForReading(path);
    uint64_t fileSize = 0;
    // A file shorter than one end record cannot hold one.
    if (!file || !FileSize(file.get(), fileSize) || fileSize < kEndRecordSize)
        return false;

    // The end record sits at the very end, followed only by the archive comment.
    const size_t tailSize = static_cast<size_t>(fileSize < kEndRecordSize + kMaxCommentSize
                                                    ? fileSize
                                                    : kEndRecordSize + kMaxCommentSize);
    std::string tail;
    if (!ReadAt(file.get(), fileSize - tailSize, tailSize, tail))
        return false;
    size_t end = std::string::npos;
    // Starts at the last offset where a whole end record fits and moves toward the front. A
    // candidate counts only when its comment length, read at +20, reaches exactly the end of the
    // file. Example: a 100-byte file gives tailSize 100; the first candidate is 78, accepted when
    // its comment length is 0.
    for (size_t at = tailSize - kEndRecordSize + 1; at-- > 0;) {
        if (U32(tail, at) == kEndSignature && at + kEndRecordSize + U16(tail, at + 20) == tailSize) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos)
        return false;
    // The entry count, directory size and directory offset sit at +10, +12 and +16 of the end
    // record.
    const uint16_t count = U16(tail, end + 10);
    const uint32_t directorySize = U32(tail, end + 12);
    const uint32_t directoryOffset = U32(tail, end + 16);
    // A count of 0xFFFF, an offset of 0xFFFFFFFF, or a directory running past the end of the file
    // is refused.
    if (count == 0xFFFF || directoryOffset == 0xFFFFFFFF ||
        static_cast<uint64_t>(directoryOffset) + directorySize > fileSize)
        return false;

    std::string directory;
    if (!ReadAt(file.get(), directoryOffset, directorySize, directory))
        return false;
    size_t at = 0;
    for (uint16_t i = 0; i < count; ++i) {
        // Each header must fit in the directory and start with the entry signature.
        if (at + kEntryHeaderSize > directory.size() || U32(directory, at) != kEntrySignature)
            return false;
        const size_t nameLength = U16(directory, at + 28);
        // The next header follows the 46 fixed bytes and three variable parts whose lengths are at
        // +28, +30 and +32. Example: a name of 8 bytes and two empty parts give at + 54.
        const size_t next = at + kEntryHeaderSize + nameLength + U16(directory, at + 30) + U16(directory, at + 32);
        if (next > directory.size())
            return false;
        ZipEntryInfo entry;
        entry.crc = U32(directory, at + 16);
        entry.size = U32(directory, at + 24);
        entry.name = directory.substr(at + kEntryHeaderSize, nameLength);
        entries.push_back(entry);
        at = next;
    }
    return true;
}

bool FileCrc32(const std::string& path, uint32_t& crc, uint32_t& size)
{
    const FileHandle file = OpenForReading(path);
    if (!file)
        return false;
    // zlib's starting CRC value; each chunk read is folded into it.
    uLong value = crc32(0L, Z_NULL, 0);
    uint64_t total = 0;
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr))
            return false;
        if (got == 0)
            break;
        value = crc32(value, reinterpret_cast<const Bytef*>(buffer), got);
        total += got;
    }
    crc = static_cast<uint32_t>(value);
    size = static_cast<uint32_t>(total);
    return true;
}
