#pragma once
// Rules of the collector's configuration file (section "CONFIGURATION") that the library,
// its command line and the report program's checks share.
#include <string>

// Where archives go: "FTP Path" (server, then the remote folders, separated by
// backslashes), or, when that is empty, "FTP Server" (server, backslash, one folder).
struct FtpTarget {
    std::string text;       // the value as configured; empty when neither is set
    bool pathForm = false;  // true: the text is the "FTP Path"
};
FtpTarget ReadFtpTarget(const std::string& configFile);
