#pragma once
// The HTML pages of `inbox serve`, rendered from the store's plain values. Every text from
// an archive passes HtmlEscape on its way out (Escape.h); nothing else writes such text.
#include "Store.h"

#include <string>
#include <vector>

namespace inbox::web {

// One report with what the page shows beside it: the same device's other reports.
struct ReportPageData {
    ReportDetail detail;
    std::vector<ReportSummary> earlier, later;  // oldest first
};

std::string RenderReportList(const ReportQuery& query, const ReportPage& page);
std::string RenderReport(const ReportPageData& report);
std::string RenderQuarantine(const std::vector<QuarantineEntry>& entries);
std::string RenderMessage(const std::string& title, const std::string& message);

// The style sheet of every page, with its print rules.
const std::string& StyleSheet();

// The query string (without "?") of another page of the same list.
std::string ListQueryString(const ReportQuery& query, int64_t offset);

// "1.2 MB" and the like.
std::string HumanSize(int64_t bytes);

// "Customer" for "GroupCustomer".
std::string GroupTitle(const std::string& group);

}  // namespace inbox::web
