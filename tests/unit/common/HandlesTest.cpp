/*
 * Tests the owning wrappers for Win32 file handles, C stdio files, Winsock sockets and zip
 * archives by watching each resource from outside: an exclusive open that a probe cannot share, a
 * file size that only grows once fclose flushes the buffer, a loopback port that cannot be bound
 * twice, and the end record a finished archive carries. Each test hands ownership on by move,
 * reset or release and then checks that only the current owner lets the resource go. The
 * file-level helpers at the top are shared by the file and archive tests.
 */
#include "Handles.h"
#include "TestSupport.h"
#include "ZipWriter.h"

#include <gtest/gtest.h>

#include <utility>

using namespace testing_support;

namespace {

// An exclusive open: while it is held, nobody else can open the file, so a test sees
// from outside whether an owner still holds it.
HANDLE OpenExclusive(const std::string& path)
{
    // Share mode 0 is what makes the handle exclusive, and OPEN_ALWAYS creates the file, so the
    // first open in a fresh scratch folder succeeds.
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
}

// Reports whether some other handle still holds the file exclusively.
bool Held(const std::string& path)
{
    // OPEN_EXISTING keeps the probe from creating a file that is not there, so a missing file
    // reads as not held rather than appearing.
    HANDLE probe = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Only a sharing violation means another handle holds the file; any other failure, such as a
    // missing file, counts as not held.
    if (probe == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    // The probe is closed at once so it does not itself hold the file for the next check.
    CloseHandle(probe);
    return false;
}

// Returns ~0ull when the attributes cannot be read, so a missing file never matches an expected
// size of 0 or 3.
unsigned long long SizeOnDisk(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return ~0ull;
    // The two 32-bit halves are joined: high 1 and low 5 give 4294967301.
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

TEST(HandlesTest, FileHandleClosesWhatItHoldsOnceAndNothingWhenMovedFrom)
{
    ScratchDir dir("handles-file");
    const std::string first = dir / "first", second = dir / "second";

    FileHandle held;
    {
        FileHandle opened(OpenExclusive(first));
        ASSERT_TRUE(opened);
        // After the move, opened must test false; its destructor then runs at the closing brace
        // with nothing to close, which the next check confirms.
        held = std::move(opened);
        EXPECT_FALSE(opened);
    }
    EXPECT_TRUE(Held(first)) << "the moved-from owner closed the handle it gave away";

    // Taking a new handle through reset must close the one held before.
    held.reset(OpenExclusive(second));
    EXPECT_FALSE(Held(first)) << "reset did not close the old handle";
    EXPECT_TRUE(Held(second));

    FileHandle other(OpenExclusive(first));
    // other holds first again here, so move assignment has to close that handle before taking over
    // second.
    other = std::move(held);
    EXPECT_FALSE(Held(first)) << "move assignment did not close the handle it replaced";
    EXPECT_TRUE(Held(second));

    // release gives the raw handle back without closing it, so the empty reset that follows closes
    // nothing and second stays held until CloseHandle.
    HANDLE raw = other.release();
    EXPECT_FALSE(other);
    other.reset();
    EXPECT_TRUE(Held(second)) << "a released handle was closed";
    CloseHandle(raw);
    EXPECT_FALSE(Held(second));
}

// The C library keeps a few written bytes in its buffer until fclose.
TEST(HandlesTest, StdioFileIsClosedByItsLastOwnerOnly)
{
    ScratchDir dir("handles-stdio");
    const std::string path = dir / "buffered.txt";
    {
        StdioFile kept;
        {
            // Three bytes this small stay in the C library's buffer, so the size on disk stays 0
            // until fclose flushes them.
            StdioFile file(std::fopen(path.c_str(), "wb"));
            ASSERT_TRUE(file);
            ASSERT_EQ(std::fwrite("abc", 1, 3, file.get()), 3u);
            kept = std::move(file);
        }
        // A size still at 0 shows the moved-from owner did not fclose, since that would have
        // flushed the bytes.
        EXPECT_EQ(SizeOnDisk(path), 0u) << "the moved-from owner closed the file";
    }
    EXPECT_EQ(SizeOnDisk(path), 3u) << "the owner did not close the file";
    EXPECT_EQ(ReadFileBytes(path), "abc");
}

TEST(HandlesTest, SocketHandleFreesItsPortOnReset)
{
    WSADATA data;
    // Winsock has to be started before any socket call; WSACleanup at the end balances it.
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    // sin_port stays 0, so the first bind gets a port from the system; getsockname then writes
    // that port back into address, and every later bind targets the same port.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto bindTo = [&address](const SocketHandle& s) {
        return bind(s.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    };
    {
        SocketHandle first(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        ASSERT_TRUE(first);
        ASSERT_TRUE(bindTo(first));
        int length = sizeof address;
        ASSERT_EQ(getsockname(first.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);

        SocketHandle moved(std::move(first));
        SocketHandle second(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        // The port is still owned through moved, so this bind has to fail.
        EXPECT_FALSE(bindTo(second)) << "the port was freed while its socket was still owned";
        moved.reset();
        // reset both closes the socket whose bind failed and gives second a fresh one for the
        // retry.
        second.reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
        EXPECT_TRUE(bindTo(second)) << "reset did not close the socket (error " << WSAGetLastError() << ")";
    }
    WSACleanup();
}

// An archive left to its owner is finished (end record written) and its file let go.
TEST(HandlesTest, ZipHandleFinishesTheArchive)
{
    ScratchDir dir("handles-zip");
    const std::string path = dir / "left.zip";
    {
        // An empty password makes a plain archive.
        ZipHandle zip(CreateZip(path, ""));
        ASSERT_TRUE(zip);
        ASSERT_EQ(ZipAddFolder(zip.get(), "Logs"), ZR_OK);
        // The archive file is held for as long as the handle is open.
        EXPECT_TRUE(Held(path));
    }
    EXPECT_FALSE(Held(path));
    const std::string bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 22u);
    // With no archive comment the end of central directory record is the last 22 bytes, and it
    // starts with its 4-byte signature.
    EXPECT_EQ(bytes.substr(bytes.size() - 22, 4), std::string("PK\x05\x06", 4));
}

}  // namespace
