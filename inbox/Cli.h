#pragma once
// The command line of `inbox`. Exit codes:
//   0  done (ingest: every file stored, or already received)
//   1  ingest: at least one archive went to quarantine (all files were handled)
//   2  usage error (unknown command or option, missing argument)
//   3  the store cannot be opened or read
//   4  not found (show: no such id; ingest/watch: no such folder)
//   5  ingest/watch: a file could not be taken in now and stays where it is
#include <string>
#include <vector>

namespace inbox {

enum ExitCode {
    ExitOk = 0,
    ExitQuarantined = 1,
    ExitUsage = 2,
    ExitStore = 3,
    ExitNotFound = 4,
    ExitNotTaken = 5,
};

// A command that lives beside the core rather than in it (the web side's `serve`, which
// links the core, not the reverse): it gets every argument but its own name.
using ServeFunction = int (*)(const std::vector<std::string>& args);

int RunCli(int argc, char** argv, ServeFunction serve = nullptr);

}  // namespace inbox
