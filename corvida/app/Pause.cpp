/*
 * Scales each fixed pause by one process-wide atomic percentage, which SetPauseScale sets and
 * PauseLength applies before sleeping.
 */
#include "Pause.h"

#include <atomic>

namespace {
std::atomic<unsigned> g_percent{100};
}

void Pause(DWORD milliseconds)
{
    Sleep(PauseLength(milliseconds));
}

DWORD PauseLength(DWORD milliseconds)
{
    return static_cast<DWORD>(static_cast<unsigned long long>(milliseconds) * g_percent / 100);
}

void SetPauseScale(unsigned percent)
{
    g_percent = percent;
}
