#pragma once
// Starting a program or opening a document through the shell.
#include <string>

// Starts a program or opens a document with the "open" verb, hidden; does not wait and
// reports nothing.
void ShellOpen(const std::string& file, const std::string& parameters);
