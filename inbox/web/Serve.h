#pragma once
// `inbox serve [--listen ADDR:PORT] [--store DIR]`: the reports in the browser and as JSON.
#include "Store.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace inbox::web {

struct ServeOptions {
    std::string host = "127.0.0.1";  // loopback unless told otherwise
    int port = 8080;
    std::string store = "./inbox-store";
};

// Reads serve's arguments (those after "serve"). False with a message in `error` on a
// bad one.
bool ParseServeArguments(const std::vector<std::string>& args, ServeOptions& options, std::string& error);

// "127.0.0.1:8080", "[::1]:8080", "0.0.0.0:80". False when it is not ADDR:PORT.
bool ParseListenAddress(const std::string& text, std::string& host, int& port);

// Runs the server until SIGINT or SIGTERM. Exit codes: 0 stopped by a signal, 1 the address
// cannot be bound, 2 bad arguments, 3 the store cannot be opened (as the inbox's commands).
int ServeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Serves `store` on the options' address until SIGINT or SIGTERM (exit codes 0 and 1 as above).
int RunServer(Store& store, const ServeOptions& options, std::ostream& out, std::ostream& err);

extern const char* const kServeUsage;

}  // namespace inbox::web
