#pragma once
// Every fixed pause of the program goes through here, so tests can shorten them.
#include <windows.h>

void Pause(DWORD milliseconds);
// How long a fixed pause of `milliseconds` lasts: for a wait that is not a Sleep (a
// window's timer) but must scale with the others.
DWORD PauseLength(DWORD milliseconds);
// Tests: pauses take milliseconds * percent / 100 (100 = real time).
void SetPauseScale(unsigned percent);
