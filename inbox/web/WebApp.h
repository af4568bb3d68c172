#pragma once
// What `inbox serve` answers, as a plain function of the request: the HTTP library only
// carries requests in and responses out (Serve.cpp), so every route is testable without
// a socket. The web side only reads the store.
#include "Store.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace inbox::web {

struct WebResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    std::string location;      // a redirect's target
    // A download: the file to send (absolute, inside the store) and the name offered.
    std::string filePath;
    std::string downloadName;
};

using QueryParams = std::multimap<std::string, std::string>;

class WebApp {
public:
    explicit WebApp(Store& store) : m_store(store) {}

    // Answers a GET of `path` with its query parameters. Safe to call from several
    // threads at once: the store is read one request at a time.
    WebResponse Get(const std::string& path, const QueryParams& params);

private:
    WebResponse ReportPageOrJson(int64_t id, bool json);
    WebResponse FileOfReport(int64_t id, const std::string& which);
    WebResponse QuarantinedArchive(int64_t id);

    Store& m_store;
    std::mutex m_lock;
};

// The list's search and filters from a query string; paging limited to sane values.
ReportQuery ListQueryFrom(const QueryParams& params);

// The absolute path of `relative` inside `folder`, or nothing when it would lead outside
// (an absolute path, "..", or a symbolic link pointing out) or does not name a regular file.
std::optional<std::string> FileInStore(const std::string& folder, const std::string& relative);

// A file name safe to offer in Content-Disposition: the last path part of an entry name.
std::string DownloadName(const std::string& entryName);

// The Content-Disposition value for a download under `name`.
std::string ContentDisposition(const std::string& name);

// Headers every answer carries: no scripts, no framing, no guessing of content types.
extern const std::pair<const char*, const char*> kSecurityHeaders[4];

}  // namespace inbox::web
