/*
 * Runs `inbox serve`. ServeCommand reads the arguments, opens the store read-only and wraps it in
 * a PendingStore. RunServer then hands every GET to a WebApp through the HTTP library and refuses
 * other methods. WebApp answers with a plain value (status and body, a redirect or a file path),
 * and Deliver turns that value into the library's response, streaming files in pieces. Stop
 * signals are blocked before any server thread exists, so a single waiting thread receives them
 * and stops the server.
 */
#include "Serve.h"

#include "PendingStore.h"
#include "Store.h"
#include "WebApp.h"

#include <httplib.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <pthread.h>
#include <thread>

namespace inbox::web {

// It repeats ServeOptions' defaults, so a change to either needs the same change in the other.
const char* const kServeUsage =
    "usage: inbox serve [--listen ADDR:PORT] [--store DIR]\n"
    "  Shows the store's reports in the browser and as JSON (read-only).\n"
    "  --listen ADDR:PORT  where to listen (default 127.0.0.1:8080; loopback only unless\n"
    "                      told otherwise: put a reverse proxy with authentication in front)\n"
    "  --store DIR         the store folder (default ./inbox-store); a store that inbox watch\n"
    "                      or ingest is still setting up is served once it is ready\n";

bool ParseListenAddress(const std::string& text, std::string& host, int& port)
{
    // The last colon splits off the port, so an IPv6 address keeps its own colons: "[::1]:8080"
    // gives "[::1]" and "8080". A colon at the start (":8080") or at the end ("host:") leaves an
    // empty part, which is rejected.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        return false;
    std::string address = text.substr(0, colon);
    const std::string digits = text.substr(colon + 1);
    // Allowing at most five digits keeps stoi from overflowing. "0" and "70000" then fail the
    // range check below.
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int value = std::stoi(digits);
    if (value < 1 || value > 65535)
        return false;
    // The brackets are removed before the host is handed to the server: "[::1]" becomes "::1", and
    // "[]" is too short. An unbracketed "::1:8080" leaves "::1", which contains a colon and is
    // refused.
    if (address.front() == '[') {  // an IPv6 address in brackets
        if (address.back() != ']' || address.size() < 3)
            return false;
        address = address.substr(1, address.size() - 2);
    } else if (address.find(':') != std::string::npos)
        return false;  // IPv6 needs its brackets
    host = address;
    port = value;
    return true;
}

bool ParseServeArguments(const std::vector<std::string>& args, ServeOptions& options, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        // Accepts both "--listen=X" and "--listen X"; the second form consumes the next argument
        // by advancing i. A trailing "--listen" with nothing after it matches neither form and is
        // reported as an unknown argument. A repeated option overrides the earlier one.
        const auto takeValue = [&](const std::string& name) {
            if (arg.rfind(name + "=", 0) == 0) {
                value = arg.substr(name.size() + 1);
                return true;
            }
            if (arg == name && i + 1 < args.size()) {
                value = args[++i];
                return true;
            }
            return false;
        };
        if (takeValue("--listen")) {
            if (!ParseListenAddress(value, options.host, options.port)) {
                error = "--listen wants ADDR:PORT, e.g. 127.0.0.1:8080, not \"" + value + "\"";
                return false;
            }
        } else if (takeValue("--store")) {
            if (value.empty()) {
                error = "--store wants a folder";
                return false;
            }
            options.store = value;
        } else {
            error = "unknown argument \"" + arg + "\"";
            return false;
        }
    }
    return true;
}

namespace {

// Sends `r` through the HTTP library's response: a body, a redirect or a file streamed
// from disk in pieces (archives may be large).
void Deliver(const WebResponse& r, httplib::Response& res)
{
    // The status is set first and also passed to set_redirect, so a 303 from WebApp stays a 303.
    res.status = r.status;
    if (!r.location.empty()) {
        res.set_redirect(r.location, r.status);
        return;
    }
    if (r.filePath.empty()) {
        res.set_content(r.body, r.contentType);
        return;
    }
    // The stream is held by a shared pointer so that the provider lambda, which the library calls
    // after Deliver has returned, keeps it open. The size is taken once and announced as the
    // answer's length.
    auto file = std::make_shared<std::ifstream>(r.filePath, std::ios::binary);
    std::error_code ec;
    const auto size = std::filesystem::file_size(r.filePath, ec);
    // A recorded file that has vanished or cannot be opened gets a plain-text 404 instead of a
    // download.
    if (!*file || ec) {
        res.status = 404;
        res.set_content("Not found\n", "text/plain; charset=utf-8");
        return;
    }
    res.set_header("Content-Disposition", ContentDisposition(r.downloadName));
    res.set_content_provider(static_cast<size_t>(size), r.contentType,
                             [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                 // Each call reads at most 64 KiB at the requested offset into a
                                 // stack buffer. A request for 200 KiB at offset 0 therefore
                                 // writes only the first 64 KiB.
                                 char buffer[64 * 1024];
                                 file->seekg(static_cast<std::streamoff>(offset));
                                 file->read(buffer, static_cast<std::streamsize>(std::min(length, sizeof buffer)));
                                 const std::streamsize got = file->gcount();
                                 if (got <= 0)
                                     return false;  // the file shrank: end the answer
                                 return sink.write(buffer, static_cast<size_t>(got));
                             });
}

}  // namespace

int ServeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // A --help anywhere wins before the arguments are checked, so "serve --bogus --help" prints
    // the usage and exits 0.
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h") {
            out << kServeUsage;
            return 0;
        }
    ServeOptions options;
    std::string error;
    if (!ParseServeArguments(args, options, error)) {
        err << "inbox serve: " << error << "\n" << kServeUsage;
        return 2;
    }
    // This stays null when the store is not ready yet; PendingStore then tries the open again on
    // each request.
    std::unique_ptr<Store> opened;
    try {
        opened = OpenStore(options.store, StoreMode::ReadOnly);
    } catch (const StoreNotReady& e) {
        // Started beside the writer that sets the store up: serve, and say so until it is.
        err << "inbox serve: the store " << options.store << " is not ready yet (" << e.what()
            << "); its pages say so until it is" << std::endl;
    } catch (const std::exception& e) {
        err << "inbox serve: cannot open the store " << options.store << ": " << e.what() << "\n";
        return 3;  // as the inbox's other commands
    }
    // PendingStore takes ownership of the opened store, or of the null, for the server's whole
    // run.
    PendingStore store(options.store, std::move(opened));
    return RunServer(store, options, out, err);
}

int RunServer(Store& store, const ServeOptions& options, std::ostream& out, std::ostream& err)
{
    WebApp app(store);

    // SIGINT and SIGTERM are taken by one thread, which stops the server; every other
    // thread (the library's workers too) has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // This is done before the server and the stopper thread exist. New threads inherit the
    // creating thread's mask, so the library's workers never receive these two signals.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A browser that goes away mid-download is that answer's end, not the server's.
    std::signal(SIGPIPE, SIG_IGN);

    httplib::Server server;
    httplib::Headers headers;
    for (const auto& [name, value] : kSecurityHeaders)
        headers.emplace(name, value);
    // These headers are added to every response, so each answer carries all four of
    // kSecurityHeaders.
    server.set_default_headers(headers);
    // A single catch-all route: WebApp does all routing on req.path and req.params.
    server.Get(".*", [&app](const httplib::Request& req, httplib::Response& res) {
        Deliver(app.Get(req.path, req.params), res);
    });
    // The server only reads: every other method is refused.
    const auto refuse = [](const httplib::Request&, httplib::Response& res) {
        res.status = 405;
        res.set_header("Allow", "GET, HEAD");
        res.set_content("Method not allowed: the inbox is read-only.\n", "text/plain; charset=utf-8");
    };
    server.Post(".*", refuse).Put(".*", refuse).Patch(".*", refuse).Delete(".*", refuse);

    if (!server.bind_to_port(options.host, options.port)) {
        err << "inbox serve: cannot listen on " << options.host << ":" << options.port << "\n";
        return 1;
    }
    const std::string shown = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
    out << "inbox serve: http://" << shown << ":" << options.port << "/ (store " << options.store << ")"
        << std::endl;

    // stopSignals is copied into the thread. sigwait takes one of the blocked signals once it is
    // pending, and stop() then makes listen_after_bind return on the main thread.
    std::thread stopper([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    const bool listened = server.listen_after_bind();
    pthread_kill(stopper.native_handle(), SIGTERM);  // ends the wait if the server stopped by itself
    stopper.join();
    // Returns 1 when listening failed after a successful bind.
    return listened ? 0 : 1;
}

}  // namespace inbox::web
