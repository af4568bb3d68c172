// inbox: the support centre's receiving end for installation-report archives.
#include "Cli.h"
#include "Serve.h"

#include <iostream>

namespace {

int Serve(const std::vector<std::string>& args)
{
    return inbox::web::ServeCommand(args, std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv)
{
    return inbox::RunCli(argc, argv, Serve);
}
