// inbox-serve: `inbox serve` as a program of its own.
#include "Serve.h"

#include <iostream>

int main(int argc, char** argv)
{
    return inbox::web::ServeCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
