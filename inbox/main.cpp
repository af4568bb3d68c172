// inbox: the support centre's receiving end for installation-report archives.
#include "Cli.h"

int main(int argc, char** argv)
{
    return inbox::RunCli(argc, argv);
}
