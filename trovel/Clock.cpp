// The library's clock and its pauses: the date stamp of a run, the time of the log, and
// every fixed pause, each behind a seam that tests set.
#include "Clock.h"

#include "Definitions.h"
#include "Fields.h"

#include <mutex>

namespace {

// Guards both seams; readers copy the value under the lock and use it outside.
std::mutex g_seamMutex;
std::function<time_t()> g_clock;
double g_pauseScale = 1.0;

time_t Now()
{
    std::function<time_t()> clock;
    {
        std::lock_guard<std::mutex> lock(g_seamMutex);
        // The clock is copied and called after the lock is released, so a test clock never runs
        // under it; an empty clock falls back to the system time.
        clock = g_clock;
    }
    return clock ? clock() : std::time(nullptr);
}

}  // namespace

time_t NowTexts(std::string& date, std::string& time, time_t now)
{
    struct tm local {};
    localtime_s(&local, &now);
    char d[16], t[16];
    std::strftime(d, sizeof d, "%m/%d/%y", &local);
    std::strftime(t, sizeof t, "%H:%M:%S", &local);
    date = d;
    time = t;
    return now;
}

void SetClock(std::function<time_t()> clock)
{
    std::lock_guard<std::mutex> lock(g_seamMutex);
    g_clock = std::move(clock);
}

void SetPauseScale(double scale)
{
    std::lock_guard<std::mutex> lock(g_seamMutex);
    // A negative scale is clamped to 0, which skips every pause.
    g_pauseScale = scale < 0 ? 0 : scale;
}

void TrovelPause(DWORD milliseconds)
{
    double scale;
    {
        std::lock_guard<std::mutex> lock(g_seamMutex);
        scale = g_pauseScale;
    }
    // At scale 0.25 a 1000 ms pause sleeps 250 ms; a result under 1 ms truncates to 0 and no Sleep
    // is made.
    const DWORD scaled = static_cast<DWORD>(milliseconds * scale);
    if (scaled > 0)
        Sleep(scaled);
}

std::string CTrovelDefinitions::MakeStamp(std::string& timeText)
{
    std::string date, time, month, day, year, hours, minutes, seconds;
    m_time = NowTexts(date, time, Now());
    FieldOf(date, 0, month, '/');
    FieldOf(date, 1, day, '/');
    FieldOf(date, 2, year, '/');
    FieldOf(time, 0, hours, ':');
    FieldOf(time, 1, minutes, ':');
    FieldOf(time, 2, seconds, ':');
    timeText = hours + "_" + minutes + "_" + seconds;
    // Seconds appear only in timeText, so two runs within one minute get the same stamp; the year
    // gets "20" before its two digits.
    return "20" + year + "_" + month + "_" + day + "_" + hours + "_" + minutes;
}

