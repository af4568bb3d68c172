/*
 * Answers every GET path of the server with a WebResponse: HTML pages, JSON under "/api/", the
 * style sheet, a redirect, or a stored file to stream. Get matches the path against fixed strings
 * and regular expressions, reads the store while holding m_lock, and renders only after releasing
 * it. Exceptions from the store become 503 or 500 answers in the format the path asks for. Query
 * parameters become a bounded ReportQuery, and each file sent is a path the store recorded,
 * checked by FileInStore to lie below the store folder.
 */
#include "WebApp.h"

#include "Escape.h"
#include "Json.h"
#include "Pages.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace inbox::web {
namespace {

const char kHtml[] = "text/html; charset=utf-8";
const char kJson[] = "application/json; charset=utf-8";

WebResponse Reply(int status, const char* contentType, std::string body)
{
    WebResponse r;
    r.status = status;
    r.contentType = contentType;
    r.body = std::move(body);
    return r;
}

WebResponse Html(int status, std::string body) { return Reply(status, kHtml, std::move(body)); }
WebResponse JsonResponse(int status, std::string body) { return Reply(status, kJson, std::move(body)); }

// "what" is the subject of the message: "Report 7" gives "Report 7 not found" in JSON or "Report 7
// is not in the inbox." in HTML.
WebResponse NotFound(bool json, const std::string& what)
{
    return json ? JsonResponse(404, ErrorJson(what + " not found"))
                : Html(404, RenderMessage("Not found", what + " is not in the inbox."));
}

std::string Param(const QueryParams& params, const char* name)
{
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

bool Flag(const QueryParams& params, const char* name)
{
    const std::string value = Param(params, name);
    // Any value other than empty, "0" or "false" turns a filter on, so "has_no=1" and "has_no=yes"
    // both enable it.
    return !value.empty() && value != "0" && value != "false";
}

int64_t Number(const std::string& text, int64_t fallback)
{
    // Only digits, at most twelve of them, so stoll cannot overflow. A sign, a space or "1e3"
    // returns the fallback instead.
    if (text.empty() || text.size() > 12 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return fallback;
    return std::stoll(text);
}

// "yyyy-mm-dd" or nothing: a malformed date is ignored rather than passed on.
std::string Date(const std::string& text)
{
    // Only the shape is checked, so a well-shaped but impossible month or day still passes.
    static const std::regex date(R"(\d{4}-\d{2}-\d{2})");
    return std::regex_match(text, date) ? text : std::string();
}

}  // namespace

// With default-src 'none' and style-src 'self', a page may load style sheets and images only from
// this server and may run no scripts. Inline styles would not apply, which is why the sheet is
// served separately at /style.css.
const std::pair<const char*, const char*> kSecurityHeaders[4] = {
    {"Content-Security-Policy",
     "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; base-uri 'none'; "
     "frame-ancestors 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"X-Frame-Options", "DENY"},
};

ReportQuery ListQueryFrom(const QueryParams& params)
{
    ReportQuery q;
    q.customer = Param(params, "customer");
    q.customerId = Param(params, "customer_id");
    q.serialNumber = Param(params, "serial");
    q.product = Param(params, "product");
    q.region = Param(params, "region");
    q.receivedFrom = Date(Param(params, "from"));
    q.receivedTo = Date(Param(params, "to"));
    q.hasNoAnswers = Flag(params, "has_no");
    q.missingMandatory = Flag(params, "missing");
    q.duplicatesOnly = Flag(params, "duplicates");
    q.quarantinedOnly = Flag(params, "quarantined");
    q.offset = Number(Param(params, "offset"), 0);
    // For example, no limit gives 50, "limit=0" gives 1, "limit=9999" gives 500, and "limit=abc"
    // falls back to 50. A malformed offset starts at 0.
    q.limit = std::clamp<int64_t>(Number(Param(params, "limit"), 50), 1, 500);
    return q;
}

std::optional<std::string> FileInStore(const std::string& folder, const std::string& relative)
{
    const fs::path rel(relative);
    // These paths are rejected before the disk is touched: an empty path, an absolute or rooted
    // one, or any with a ".." component.
    if (relative.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
        return std::nullopt;
    for (const fs::path& part : rel)
        if (part == "..")
            return std::nullopt;
    std::error_code ec;
    // canonical resolves symbolic links and "." parts on both sides, so a link inside the store
    // that points outside it fails the prefix test below. canonical also fails for a missing file,
    // which yields nullopt.
    const fs::path root = fs::canonical(folder, ec);
    if (ec)
        return std::nullopt;
    // Symbolic links resolved: the file itself must still lie below the store folder.
    const fs::path file = fs::canonical(root / rel, ec);
    if (ec || !fs::is_regular_file(file, ec))
        return std::nullopt;
    // A component-wise prefix test: every part of root must begin file, and file must have at
    // least one part more than root.
    const auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end() || fileIt == file.end())
        return std::nullopt;
    return file.string();
}

std::string DownloadName(const std::string& entryName)
{
    // Both kinds of separator are cut, so "reports/a\\b.zip" gives "b.zip".
    const size_t slash = entryName.find_last_of("/\\");
    std::string name = ValidUtf8(slash == std::string::npos ? entryName : entryName.substr(slash + 1));
    // Control characters would break the header; an empty or dot name offers nothing useful.
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }),
               name.end());
    if (name.empty() || name == "." || name == "..")
        name = "download";
    return name;
}

std::string ContentDisposition(const std::string& name)
{
    // An ASCII fallback for old clients, and the exact name in RFC 5987 form.
    std::string ascii;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        // Each byte outside printable ASCII, and each quote, backslash and semicolon, becomes "_".
        // A two-byte UTF-8 letter thus turns into "__" in the fallback, while filename* keeps the
        // real name.
        ascii += (b < 0x20 || b >= 0x7f || c == '"' || c == '\\' || c == ';') ? '_' : c;
    }
    return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + UrlEncode(name);
}

WebResponse WebApp::Get(const std::string& path, const QueryParams& params)
{
    // \d{1,12} keeps stoll within range, and whether the optional "api/" group matched decides
    // between JSON and HTML.
    static const std::regex report(R"(/(api/)?reports/(\d{1,12}))");
    // m[2] is "archive" or "files/N", where N is a zero-based index into the report's files.
    // regex_match must cover the whole path, so "/reports/7/archive" never matches the report
    // pattern above.
    static const std::regex reportFile(R"(/reports/(\d{1,12})/(archive|files/\d{1,9}))");
    static const std::regex quarantined(R"(/quarantine/(\d{1,12})/archive)");
    std::smatch m;
    try {
        if (path == "/") {
            WebResponse r;
            r.status = 303;
            r.location = "/reports";
            return r;
        }
        if (path == "/style.css")
            return Reply(200, "text/css; charset=utf-8", StyleSheet());
        if (path == "/reports" || path == "/api/reports") {
            const ReportQuery query = ListQueryFrom(params);
            ReportPage page;
            {
                // m_lock serialises access to the store, since the library may call Get from
                // several threads and PendingStore is not thread-safe by itself. Rendering happens
                // after the lock is released.
                std::lock_guard<std::mutex> lock(m_lock);
                page = m_store.ListReports(query);
            }
            return path == "/reports" ? Html(200, RenderReportList(query, page))
                                      : JsonResponse(200, ReportListJson(query, page));
        }
        if (std::regex_match(path, m, report))
            return ReportPageOrJson(std::stoll(m[2]), m[1].matched);
        if (std::regex_match(path, m, reportFile))
            return FileOfReport(std::stoll(m[1]), m[2]);
        if (path == "/quarantine" || path == "/api/quarantine") {
            std::vector<QuarantineEntry> entries;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                entries = m_store.ListQuarantine();
            }
            return path == "/quarantine" ? Html(200, RenderQuarantine(entries))
                                         : JsonResponse(200, QuarantineJson(entries));
        }
        if (std::regex_match(path, m, quarantined))
            return QuarantinedArchive(std::stoll(m[1]));
        // Unknown paths also answer 404, in JSON when they start with "/api/".
        return NotFound(path.rfind("/api/", 0) == 0, "This page");
    } catch (const StoreNotReady& e) {
        // A writer is still setting the store up: the next request may find it ready.
        return path.rfind("/api/", 0) == 0
                   ? JsonResponse(503, ErrorJson(std::string("the store is not ready yet: ") + e.what()))
                   : Html(503, RenderMessage("The store is not ready yet",
                                             std::string(e.what()) + ". Reload this page in a moment."));
    } catch (const std::exception& e) {
        // The store's failures (a locked or damaged database) are the server's, not the request's.
        return path.rfind("/api/", 0) == 0 ? JsonResponse(500, ErrorJson(e.what()))
                                           : Html(500, RenderMessage("The store cannot be read", e.what()));
    }
}

WebResponse WebApp::ReportPageOrJson(int64_t id, bool json)
{
    ReportPageData data;
    {
        // The report and its neighbours are read under one lock, so a page shows a single state of
        // the store.
        std::lock_guard<std::mutex> lock(m_lock);
        std::optional<ReportDetail> detail = m_store.GetReport(id);
        if (!detail)
            return NotFound(json, "Report " + std::to_string(id));
        data.detail = std::move(*detail);
        // The device's other reports, shown with when they arrived.
        const auto summaries = [&](const std::vector<int64_t>& ids, std::vector<ReportSummary>& out) {
            for (const int64_t other : ids) {
                if (std::optional<ReportDetail> d = m_store.GetReport(other))
                    out.push_back(std::move(d->summary));
                else {
                    // A neighbouring id that GetReport no longer returns still appears, as a
                    // summary carrying only its id.
                    ReportSummary missing;
                    missing.id = other;
                    out.push_back(std::move(missing));
                }
            }
        };
        summaries(data.detail.earlierReports, data.earlier);
        summaries(data.detail.laterReports, data.later);
    }
    return json ? JsonResponse(200, ReportJson(data)) : Html(200, RenderReport(data));
}

WebResponse WebApp::FileOfReport(int64_t id, const std::string& which)
{
    std::optional<ReportDetail> detail;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        detail = m_store.GetReport(id);
    }
    if (!detail)
        return NotFound(false, "Report " + std::to_string(id));
    std::string relative, name;
    if (which == "archive") {
        relative = detail->archivePath;
        name = detail->summary.archiveName;
    } else {
        // Here which is "files/N", so the digits after the slash give the index: "files/3" selects
        // the fourth file.
        const int64_t index = std::stoll(which.substr(which.find('/') + 1));
        if (index < 0 || index >= static_cast<int64_t>(detail->files.size()))
            return NotFound(false, "This file");
        relative = detail->files[index].storedPath;
        name = detail->files[index].entryName;
    }
    // Only paths the store recorded, and only inside the store: never a path from the request.
    const std::optional<std::string> file = FileInStore(m_store.Folder(), relative);
    if (!file)
        return NotFound(false, "This file");
    WebResponse r;
    r.contentType = "application/octet-stream";
    r.filePath = *file;
    r.downloadName = DownloadName(name);
    return r;
}

WebResponse WebApp::QuarantinedArchive(int64_t id)
{
    std::vector<QuarantineEntry> entries;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        entries = m_store.ListQuarantine();
    }
    // A linear search over the whole quarantine list, read fresh on each request.
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const QuarantineEntry& e) { return e.id == id; });
    if (it == entries.end())
        return NotFound(false, "Archive " + std::to_string(id));
    // The same containment check as for report files: only the recorded path, and only if it lies
    // inside the store folder.
    const std::optional<std::string> file = FileInStore(m_store.Folder(), it->archivePath);
    if (!file)
        return NotFound(false, "This file");
    WebResponse r;
    r.contentType = "application/octet-stream";
    r.filePath = *file;
    r.downloadName = DownloadName(it->archiveName);
    return r;
}

}  // namespace inbox::web
