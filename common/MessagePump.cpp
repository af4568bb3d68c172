#include "MessagePump.h"

#include <windows.h>

void PumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.hwnd != nullptr && IsDialogMessageA(msg.hwnd, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void PumpMessagesThrottled()
{
    // 20 ms keeps painting and input smooth; the tick count is read without a system call.
    // Per thread: each thread pumps its own queue.
    static thread_local DWORD last = 0;
    static thread_local bool pumped = false;
    const DWORD now = GetTickCount();
    if (pumped && now - last < 20)
        return;
    pumped = true;
    last = now;
    PumpMessages();
}
