/*
 * Watches one folder with inotify and hands each regular file to TakeIn once it has stopped
 * changing. ArrivalTracker keeps one candidate per name: a modify event marks it open, while a
 * close-write, a move into the folder, or the startup listing marks it closed and records its size
 * and modification time. Ready releases a closed candidate only after its settling deadline has
 * passed and a fresh stat still matches the recorded state. WatchFolder loops on ppoll, with a
 * timeout up to the tracker's next deadline, drains events into the tracker, then takes in what is
 * ready. The loop ends on SIGTERM or SIGINT or when the folder itself goes away.
 */
#include "Watch.h"

#include "Files.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace inbox {

// An open candidate is never released on time alone; only a later Closed makes it eligible again.
void ArrivalTracker::Written(const std::string& name, Clock::time_point now)
{
    Candidate& c = m_files[name];
    c.closed = false;
    c.due = now + m_settle;
}

// With a settling time of 2 s, a close at t=10 gives a deadline of t=12.
void ArrivalTracker::Closed(const std::string& name, const FileState& state, Clock::time_point now)
{
    Candidate& c = m_files[name];
    c.closed = true;
    c.state = state;
    c.due = now + m_settle;
}

void ArrivalTracker::Gone(const std::string& name)
{
    m_files.erase(name);
}

std::vector<std::string> ArrivalTracker::Ready(Clock::time_point now,
                                               const std::function<std::optional<FileState>(const std::string&)>& stat)
{
    std::vector<std::string> ready;
    // A candidate that no longer stats as a regular file is dropped. One whose size or time
    // changed since it was recorded waits another full settling time. Only an unchanged one is
    // returned and forgotten.
    for (auto it = m_files.begin(); it != m_files.end();) {
        Candidate& c = it->second;
        if (!c.closed || c.due > now) {
            ++it;
            continue;
        }
        std::optional<FileState> state = stat(it->first);
        if (!state) {
            it = m_files.erase(it);
            continue;
        }
        if (*state != c.state) {
            c.state = *state;
            c.due = now + m_settle;
            ++it;
            continue;
        }
        ready.push_back(it->first);
        it = m_files.erase(it);
    }
    return ready;
}

// Only closed candidates count, since open ones cannot become ready by waiting. No value means
// ppoll waits without a timeout.
std::optional<Clock::time_point> ArrivalTracker::NextDue() const
{
    std::optional<Clock::time_point> next;
    for (const auto& kv : m_files)
        if (kv.second.closed && (!next || kv.second.due < *next))
            next = kv.second.due;
    return next;
}

// Empty names and names starting with a dot are never tracked.
bool IsCandidateName(const std::string& name)
{
    return !name.empty() && name[0] != '.';
}

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnStopSignal(int)
{
    g_stop = 1;
}

// lstat does not follow links, so a symbolic link, like a directory, yields nothing and is not
// tracked. The time is in nanoseconds so that quick rewrites still differ.
std::optional<FileState> StatFile(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileState{static_cast<std::int64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

bool WatchFolder(Store& store, const std::string& folder, const IngestOptions& ingest, const WatchOptions& options,
                 const std::function<void(const std::string&, const IngestResult&)>& report, std::string& error)
{
    // Non-blocking, so the read loop below ends once the queue is drained instead of waiting.
    FileHandle inotify(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (!inotify || ::inotify_add_watch(inotify.get(), folder.c_str(),
                                        IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY | IN_DELETE | IN_MOVED_FROM |
                                            IN_DELETE_SELF | IN_MOVE_SELF) < 0) {
        error = "cannot watch " + folder + ": " + std::strerror(errno);
        return false;
    }
    // No SA_RESTART: a stop signal ends the wait in poll at once.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // Cleared so that a second call after an earlier stop watches again.
    g_stop = 0;
    // The stop signals are held back except inside the wait, so one that arrives between
    // the check of the flag and the wait still ends the wait.
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    ::sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    // Unblocks the stop signals on every return from this function.
    struct RestoreMask {
        sigset_t signals;
        ~RestoreMask() { ::sigprocmask(SIG_UNBLOCK, &signals, nullptr); }
    } restore{stopSignals};

    ArrivalTracker tracker(options.settle);
    auto stat = [&](const std::string& name) { return StatFile(folder + "/" + name); };
    // What is there already: taken once it is unchanged for the settling time.
    for (const std::string& name : ListFolder(folder))
        if (IsCandidateName(name))
            if (std::optional<FileState> state = stat(name))
                tracker.Closed(name, *state, Clock::now());

    alignas(inotify_event) char buffer[64 * 1024];
    while (!g_stop) {
        timespec timeout{};
        timespec* wait = nullptr;
        if (std::optional<Clock::time_point> due = tracker.NextDue()) {
            // A deadline already past is clamped to zero, so ppoll returns at once.
            auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(*due - Clock::now()).count();
            if (ns < 0)
                ns = 0;
            timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
            timeout.tv_nsec = static_cast<long>(ns % 1000000000);
            wait = &timeout;
        }
        pollfd pfd{inotify.get(), POLLIN, 0};
        // A return of 0 is a timeout. EINTR comes from a stop signal, after which the loop test
        // sees g_stop set.
        int rc = ::ppoll(&pfd, 1, wait, &waitMask);
        if (rc < 0 && errno != EINTR) {
            error = std::string("waiting for files failed: ") + std::strerror(errno);
            return false;
        }
        if (rc > 0) {
            for (;;) {
                ssize_t n = ::read(inotify.get(), buffer, sizeof(buffer));
                if (n <= 0)
                    break;
                for (char* p = buffer; p < buffer + n;) {
                    const inotify_event* event = reinterpret_cast<const inotify_event*>(p);
                    // Each record is the fixed header followed by `len` bytes of padded name.
                    p += sizeof(inotify_event) + event->len;
                    if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                        error = "the watched folder " + folder + " went away";
                        return false;
                    }
                    // Events without a name concern the folder itself.
                    if (event->len == 0)
                        continue;
                    std::string name = event->name;
                    if (!IsCandidateName(name))
                        continue;
                    // Deletion and moving away are checked first. The remaining case is a
                    // close-write or a move in, which arrives complete and is marked closed with
                    // its current state.
                    if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                        tracker.Gone(name);
                    else if (event->mask & IN_MODIFY)
                        tracker.Written(name, Clock::now());
                    else if (std::optional<FileState> state = stat(name))
                        tracker.Closed(name, *state, Clock::now());
                }
            }
        }
        for (const std::string& name : tracker.Ready(Clock::now(), stat)) {
            IngestResult result = TakeIn(store, folder + "/" + name, ingest);
            report(name, result);
            // Not taken now (the store not writable, say): the file stays and is tried again.
            if (result.outcome == IngestOutcome::Failed)
                if (std::optional<FileState> state = stat(name))
                    tracker.Closed(name, *state, Clock::now() + options.retry);
        }
    }
    // Reached only after a stop signal.
    return true;
}

}  // namespace inbox
