// inbox with its serve command: `inbox [--store DIR] serve [--listen ADDR:PORT]` goes to the
// web side, every other command to the inbox's command line as it is.
#include "Cli.h"
#include "Serve.h"

#include <algorithm>
#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    // The command is the first argument that is neither an option nor an option's value.
    static const char* const withValue[] = {"--store", "--listen", "--key", "--settle", "--customer", "--customer-id",
                                            "--serial", "--product", "--region", "--from", "--to", "--offset",
                                            "--limit"};
    for (int i = 1; i < argc; ++i) {
        const bool takesValue = std::any_of(std::begin(withValue), std::end(withValue),
                                            [&](const char* option) { return std::strcmp(argv[i], option) == 0; });
        if (takesValue) {
            ++i;
            continue;
        }
        if (argv[i][0] == '-')
            continue;
        if (std::strcmp(argv[i], "serve") != 0)
            break;
        std::vector<std::string> args(argv + 1, argv + argc);
        args.erase(args.begin() + (i - 1));
        return inbox::web::ServeCommand(args, std::cout, std::cerr);
    }
    const int code = inbox::RunCli(argc, argv);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        std::cout << "\n" << inbox::web::kServeUsage;
    return code;
}
