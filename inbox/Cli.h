#pragma once
// The command line of `inbox`. Exit codes:
//   0  done (ingest: every file stored, or already received)
//   1  ingest: at least one archive went to quarantine (all files were handled)
//   2  usage error (unknown command or option, missing argument)
//   3  the store cannot be opened or read
//   4  not found (show: no such id; ingest/watch: no such folder)
//   5  ingest/watch: a file could not be taken in now and stays where it is
namespace inbox {

enum ExitCode {
    ExitOk = 0,
    ExitQuarantined = 1,
    ExitUsage = 2,
    ExitStore = 3,
    ExitNotFound = 4,
    ExitNotTaken = 5,
};

int RunCli(int argc, char** argv);

}  // namespace inbox
