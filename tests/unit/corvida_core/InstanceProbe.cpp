// Stand-in for the program in the single-instance tests, copied under the name
// Corvida.exe. "hold EVENT": stays running until the named event is set (at most 60 s).
// While it holds it keeps the program's instance guard, as a running program does; it sets
// "<EVENT>Ready" once it has the guard.
// "count": exits with 1 when IsAlreadyRunning("Corvida.exe") holds, 0 otherwise.
// Anything else: leaves "<its own path>.ran" beside itself, the trace of a program that
// was started when it should not have been (copied under a system program's name).
#include "Handles.h"
#include "InstanceGuard.h"
#include "ProcessList.h"

#include <windows.h>

#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "hold") == 0) {
        CInstanceGuard guard;
        guard.Claim("Corvida.exe");
        KernelHandle event(CreateEventA(nullptr, TRUE, FALSE, argv[2]));
        KernelHandle ready(CreateEventA(nullptr, TRUE, FALSE, (std::string(argv[2]) + "Ready").c_str()));
        SetEvent(ready.get());
        WaitForSingleObject(event.get(), 60000);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "count") == 0)
        return IsAlreadyRunning("Corvida.exe") ? 1 : 0;
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    HANDLE trace = CreateFileA((std::string(self) + ".ran").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (trace != INVALID_HANDLE_VALUE)
        CloseHandle(trace);
    return 2;
}
