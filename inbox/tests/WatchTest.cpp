// The watched upload folder: a file is taken once it is complete, never half-written.
#include "Files.h"
#include "TestHelpers.h"
#include "Watch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace inbox {
namespace {

using namespace std::chrono_literals;
using test::TempDir;

TEST(ArrivalTracker, ReadyOnlyWhenClosedAndUnchangedForTheSettlingTime)
{
    // A settling time of 1000 ms: a closed file is due once it has stayed unchanged for that long.
    ArrivalTracker tracker(1000ms);
    std::map<std::string, FileState> disk;
    // The map stands for the disk; a name missing from it returns nullopt, as a deleted file
    // would.
    auto stat = [&](const std::string& name) -> std::optional<FileState> {
        auto it = disk.find(name);
        if (it == disk.end())
            return std::nullopt;
        return it->second;
    };
    const Clock::time_point t0 = Clock::now();
    disk["a.zip"] = {100, 1};
    tracker.Closed("a.zip", disk["a.zip"], t0);
    EXPECT_TRUE(tracker.Ready(t0 + 999ms, stat).empty()) << "still settling";
    EXPECT_EQ(tracker.Ready(t0 + 1000ms, stat), std::vector<std::string>{"a.zip"});
    EXPECT_TRUE(tracker.Ready(t0 + 5s, stat).empty()) << "taken once";

    // Written again after a close: not complete until the next close.
    disk["b.zip"] = {10, 1};
    tracker.Closed("b.zip", disk["b.zip"], t0);
    // A write after the close puts b.zip back among the open files, so it is not offered at any
    // later time until it is closed again.
    tracker.Written("b.zip", t0 + 500ms);
    EXPECT_TRUE(tracker.Ready(t0 + 10s, stat).empty());
    EXPECT_FALSE(tracker.NextDue()) << "an open file has no due time";
    disk["b.zip"] = {20, 2};
    tracker.Closed("b.zip", disk["b.zip"], t0 + 10s);
    EXPECT_EQ(tracker.Ready(t0 + 11s, stat), std::vector<std::string>{"b.zip"});

    // Changed without an event (appended through another path): settles again.
    disk["c.zip"] = {10, 1};
    tracker.Closed("c.zip", disk["c.zip"], t0);
    // The size and second value change after the close with no event; the check at t0 + 1 s sees
    // the change and restarts the wait from that moment, so the new due time is 1 s + 1000 ms = t0
    // + 2 s.
    disk["c.zip"] = {30, 5};
    EXPECT_TRUE(tracker.Ready(t0 + 1s, stat).empty());
    ASSERT_TRUE(tracker.NextDue());
    EXPECT_EQ(*tracker.NextDue(), t0 + 2s);
    EXPECT_EQ(tracker.Ready(t0 + 2s, stat), std::vector<std::string>{"c.zip"});

    // Gone before it settled: forgotten.
    disk["d.zip"] = {1, 1};
    tracker.Closed("d.zip", disk["d.zip"], t0);
    // Erasing the entry makes the stat callback return nullopt, and the tracker is expected to
    // drop the name and have no due time left.
    disk.erase("d.zip");
    EXPECT_TRUE(tracker.Ready(t0 + 2s, stat).empty());
    EXPECT_FALSE(tracker.NextDue());
}

class Watcher {
public:
    Watcher(const std::string& store, const std::string& folder)
    {
        // The child runs the real inbox binary with a 300 settling value, the same unit as the
        // 1000ms used above, so the 1200 ms pause in the upload test is longer than the settling
        // time.
        std::vector<std::string> args = {INBOX_BINARY, "--store", store, "watch", folder, "--settle", "300"};
        std::vector<char*> argv;
        // argv points into the strings of args, which stay alive until posix_spawn has returned.
        for (std::string& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only the child's stdout goes to /dev/null; stderr stays on the test's terminal.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // When the spawn fails, m_pid is set to -1, so Running() reports false and the destructor
        // does not signal anything.
        if (posix_spawn(&m_pid, INBOX_BINARY, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Watcher()
    {
        if (m_pid > 0)
            Stop();
    }
    // Sends SIGTERM and waits for the child. It returns the exit status, or -1 when a signal ended
    // it, so a result of 0 means the program shut down normally on TERM.
    int Stop()
    {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool Running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

// Waits up to 10 s for the store to show `reports` reports and `quarantined` refusals.
bool WaitForStore(const std::string& store, std::int64_t reports, std::int64_t quarantined)
{
    // 100 rounds of 100 ms give the 10 s limit.
    for (int i = 0; i < 100; ++i) {
        try {
            // The store may not exist yet while the watcher is starting; the StoreError from
            // opening or reading it is swallowed and the loop tries again.
            std::unique_ptr<Store> s = OpenStore(store, StoreMode::ReadOnly);
            ReportQuery q;
            std::int64_t r = s->ListReports(q).total;
            q.quarantinedOnly = true;
            if (r == reports && s->ListReports(q).total == quarantined)
                return true;
        } catch (const StoreError&) {
        }
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

TEST(Watch, TakesCompleteFilesOnlyAndStopsOnTerm)
{
    TempDir root;
    const std::string up = root / "upload", store = root / "store";
    ASSERT_EQ(::mkdir(up.c_str(), 0755), 0);
    // This archive is copied in before the watcher starts, to check that a file already there at
    // startup is taken in.
    test::CopyFile(test::Archives() + "/good.zip", up + "/there_before.zip");
    Watcher watcher(store, up);
    ASSERT_TRUE(watcher.Running());
    ASSERT_TRUE(WaitForStore(store, 1, 0)) << "the file that was there at the start";

    // An upload in progress: half the bytes, a pause longer than the settling time, the rest.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(test::Archives() + "/later.zip", bytes, 1 << 20));
    {
        FileHandle out(::open((up + "/slow.zip").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        ASSERT_TRUE(out);
        ASSERT_TRUE(WriteAll(out.get(), bytes.data(), bytes.size() / 2));
        // The 1200 ms pause is longer than the 300 settling value, yet the file is still open for
        // writing, so it must still be in the folder.
        std::this_thread::sleep_for(1200ms);
        EXPECT_TRUE(IsRegularFile(up + "/slow.zip")) << "not taken while open";
        ASSERT_TRUE(WriteAll(out.get(), bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2));
    }
    // The FileHandle closes at the end of the block above; that close is what lets the watcher
    // take slow.zip.
    EXPECT_TRUE(WaitForStore(store, 2, 0)) << "taken whole once closed, nothing quarantined";
    // After a file is taken in, it is no longer expected in the upload folder.
    EXPECT_TRUE(ListFolder(up).empty());
    EXPECT_EQ(watcher.Stop(), 0);
}

}  // namespace
}  // namespace inbox
