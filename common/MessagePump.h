#pragma once
// Dispatching the messages of a thread that owns windows while it works through a long
// loop. Only such a thread has anything to dispatch; a worker without a window waits.

// Dispatches every message waiting for the calling thread (dialog messages first).
void PumpMessages();
// PumpMessages at most every few milliseconds: loops over thousands of files call it per
// item, and each look at the queue is a round trip to the window system.
void PumpMessagesThrottled();
