#pragma once
// The JSON API's documents (see "The JSON API" in README.md), from the same values as the pages.
#include "Pages.h"

#include <string>
#include <vector>

namespace inbox::web {

std::string ReportListJson(const ReportQuery& query, const ReportPage& page);
std::string ReportJson(const ReportPageData& report);
std::string QuarantineJson(const std::vector<QuarantineEntry>& entries);
std::string ErrorJson(const std::string& message);

}  // namespace inbox::web
