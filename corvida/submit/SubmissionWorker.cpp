/*
 * Runs one submission on a worker thread and hands the outcome to the window through a shared
 * SubmissionResult. StartSubmissionWorker resets `done` and starts a thread that owns a
 * WorkerStart. The thread runs RunSubmissionWorker, then posts `doneMessage` to the `notify`
 * window.
 */
#include "SubmissionWorker.h"

#include "Backup.h"
#include "Handles.h"
#include "Submission.h"

const char* const kBackupQuestion =
    " It is recommended to perform a Backup and Restore before submitting the forms.\n"
    " Do you want to continue anyway?";

void RunSubmissionWorker(SubmissionResult& result)
{
    // Any mode except SubmitDirectly first requires a recent backup. Without one, nothing is sent
    // and the question comes back with SubmissionBackupAdvised.
    if (result.mode != SubmitDirectly && !CheckRecentBackup()) {
        result.message = kBackupQuestion;
        result.code = SubmissionBackupAdvised;
        result.done.store(true);
        return;
    }
    std::string text;
    int code;
    {
        CCollector collector;
        code = collector.SubmitReport(text, 0);
    }
    result.message = text;
    result.code = code;
    result.done.store(true);  // last: the window reads message and code after seeing it
}

namespace {

struct WorkerStart {
    std::shared_ptr<SubmissionResult> result;
    HWND notify;
    UINT doneMessage;
};

DWORD WINAPI SubmissionThread(LPVOID parameter)
{
    // Takes ownership of the block that StartSubmissionWorker allocated, so it is freed when the
    // thread returns.
    std::unique_ptr<WorkerStart> start(static_cast<WorkerStart*>(parameter));
    RunSubmissionWorker(*start->result);
    if (start->notify)
        PostMessageA(start->notify, start->doneMessage, 0, 0);
    return 0;
}

}  // namespace

bool StartSubmissionWorker(const std::shared_ptr<SubmissionResult>& result, HWND notify, UINT doneMessage)
{
    result->done.store(false);
    auto* start = new WorkerStart{result, notify, doneMessage};
    // Not waited for: the thread reports through `result` and the message.
    const KernelHandle thread(CreateThread(nullptr, 0, SubmissionThread, start, 0, nullptr));
    // No thread was created, so the block is freed here and code 0 is published as done.
    if (!thread) {
        delete start;
        result->code = 0;
        result->done.store(true);
        return false;
    }
    return true;
}
