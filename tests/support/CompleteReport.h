#pragma once
// The installation report that passes every Submit check, the one every test builds on:
// each mandatory field of the report model filled with a value the program's lists and
// checks accept, every question answered (Yes on two pages, No on the others: both count).
#include <map>
#include <string>
#include <utility>

namespace testing_support {

// (section, key) -> value, as the report file holds them.
using ReportValues = std::map<std::pair<std::string, std::string>, std::string>;

ReportValues CompleteReport();

}  // namespace testing_support
