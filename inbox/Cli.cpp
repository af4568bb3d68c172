/*
 * Turns the `inbox` command line into one call on the store and an exit code. Parse sorts argv
 * into valued options, flags and positional words, and RunCli checks them and dispatches. `serve`
 * goes to the function handed in; ingest and watch open the store read-write and take files in;
 * list and show open it read-only and print. Every text that comes from an archive passes through
 * Shown or OneLine before it is printed. A StoreError thrown anywhere in a command ends as exit 3.
 */
#include "Cli.h"

#include "Files.h"
#include "Ingest.h"
#include "Store.h"
#include "Watch.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace inbox {

namespace {

// Printed to standard output for --help, and to standard error after any usage error.
const char kUsage[] =
    "Usage: inbox [--store DIR] COMMAND [ARGUMENTS]\n"
    "\n"
    "The support centre's inbox for installation-report archives.\n"
    "\n"
    "Commands:\n"
    "  ingest FOLDER     take in every archive in FOLDER once, then end\n"
    "  watch FOLDER      watch FOLDER (the FTP upload folder) and take in each archive\n"
    "                    once it is complete: closed after writing and unchanged for\n"
    "                    the settling time (--settle MS, default 2000); runs until\n"
    "                    SIGTERM or SIGINT\n"
    "  list              list reports, newest first\n"
    "  show ID           show one report (or quarantined archive) in full\n"
    "  serve             the reports in a browser and as JSON (--listen ADDR:PORT,\n"
    "                    default 127.0.0.1:8080; `inbox serve --help`)\n"
    "\n"
    "Options:\n"
    "  --store DIR       the store folder (default ./inbox-store)\n"
    "  --key FILE        the centre's private key (PEM) for sealed .p7m archives\n"
    "                    (default: DIR/private-key.pem when it exists)\n"
    "  --keep            ingest/watch: leave received files in FOLDER (they are\n"
    "                    removed once their bytes are safe in the store otherwise)\n"
    "  --help            this text\n"
    "\n"
    "list filters: --customer TEXT --customer-id TEXT --serial TEXT --product TEXT\n"
    "  --region TEXT --from YYYY-MM-DD --to YYYY-MM-DD (received, inclusive)\n"
    "  --no-answers --missing --duplicates --quarantined --offset N --limit N\n"
    "\n"
    "Exit codes:\n"
    "  0  done (ingest: every file stored, or already received)\n"
    "  1  ingest: at least one archive went to quarantine\n"
    "  2  usage error\n"
    "  3  the store cannot be opened or read\n"
    "  4  not found (no such report id, no such folder)\n"
    "  5  a file could not be taken in now and stays where it is\n";

// Texts from archives are shown as text: no control characters reach the terminal.
std::string Shown(const std::string& text)
{
    // Newline and tab pass through. CR is dropped, so CR LF becomes LF. Other control bytes and
    // DEL become a four-character escape, so byte 0x1B prints as \x1b. Bytes from 0x80 up are
    // kept, so UTF-8 text survives. The 8-byte buffer holds the 4 escape characters plus the
    // terminating NUL.
    std::string out;
    for (unsigned char c : text) {
        if (c == '\n' || c == '\t') {
            out += static_cast<char>(c);
        } else if (c == '\r') {
            continue;
        } else if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof(buffer), "\\x%02x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string OneLine(const std::string& text)
{
    // Shown has already removed CR, so turning newline and tab into spaces is enough to keep one
    // field on one output line.
    std::string out = Shown(text);
    for (char& c : out)
        if (c == '\n' || c == '\t')
            c = ' ';
    return out;
}

// A repeated option overwrites the earlier value. A non-empty error stops the parse and makes
// RunCli refuse the line.
struct Arguments {
    std::map<std::string, std::string> values;
    std::map<std::string, bool> flags;
    std::vector<std::string> positional;
    std::string error;
};

Arguments Parse(int argc, char** argv)
{
    // An option may stand before or after the command, because every argument is checked against
    // both tables wherever it appears.
    static const char* const withValue[] = {"--store", "--listen", "--key", "--settle", "--customer", "--customer-id",
                                            "--serial", "--product", "--region", "--from", "--to", "--offset",
                                            "--limit"};
    static const char* const flags[] = {"--help", "-h", "--keep", "--no-answers", "--missing", "--duplicates",
                                        "--quarantined"};
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool known = false;
        for (const char* option : withValue) {
            if (arg == option) {
                // A valued option given last has nothing to consume. Otherwise the next argument
                // is taken as the value even when it starts with '-'.
                if (i + 1 >= argc) {
                    args.error = arg + " needs a value";
                    return args;
                }
                args.values[arg] = argv[++i];
                known = true;
            }
        }
        for (const char* flag : flags) {
            if (arg == flag) {
                args.flags[arg] = true;
                known = true;
            }
        }
        if (known)
            continue;
        // A lone "-" is not refused here; it is kept as a positional word.
        if (arg.size() > 1 && arg[0] == '-') {
            args.error = "unknown option " + arg;
            return args;
        }
        args.positional.push_back(arg);
    }
    return args;
}

std::string Value(const Arguments& args, const std::string& name, const std::string& fallback = "")
{
    auto it = args.values.find(name);
    return it == args.values.end() ? fallback : it->second;
}

bool Flag(const Arguments& args, const std::string& name)
{
    return args.flags.count(name) != 0;
}

bool ParseNumber(const std::string& text, std::int64_t& number)
{
    // Only unsigned digits are accepted, at most 12 of them, so std::stoll cannot overflow:
    // 999999999999 is far below the int64 maximum. On false, `number` is left unchanged, and the
    // caller's default stays in place.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 12)
        return false;
    number = std::stoll(text);
    return true;
}

const char* OutcomeText(IngestOutcome outcome)
{
    switch (outcome) {
    case IngestOutcome::Stored:
        return "stored";
    case IngestOutcome::SameBytes:
        return "already received";
    case IngestOutcome::Quarantined:
        return "quarantined";
    case IngestOutcome::Failed:
        return "not taken";
    }
    return "";
}

void PrintOutcome(const std::string& name, const IngestResult& r)
{
    // The same signature is handed to WatchFolder as its per-file callback. The id is printed only
    // for outcomes that have one.
    std::cout << OneLine(name) << ": " << OutcomeText(r.outcome);
    if (r.outcome != IngestOutcome::Failed)
        std::cout << " as #" << r.id;
    if (r.duplicateOf)
        std::cout << " (a duplicate of #" << r.duplicateOf << ")";
    if (!r.reason.empty())
        std::cout << ": " << OneLine(r.reason);
    std::cout << std::endl;
}

IngestOptions IngestOptionsOf(const Arguments& args, const std::string& storeFolder)
{
    IngestOptions options;
    // An explicit --key wins. Otherwise the store's own key file is used only when lstat shows a
    // regular file, so a symbolic link there is ignored.
    options.keyFile = Value(args, "--key");
    if (options.keyFile.empty() && IsRegularFile(storeFolder + "/" + kStoreKeyFile))
        options.keyFile = storeFolder + "/" + kStoreKeyFile;
    options.keepSource = Flag(args, "--keep");
    return options;
}

int Ingest(Store& store, const std::string& folder, const IngestOptions& options)
{
    if (!IsFolder(folder)) {
        std::cerr << "inbox: no folder " << folder << "\n";
        return ExitNotFound;
    }
    int code = ExitOk;
    // ListFolder returns names sorted, so files are taken in name order. A failed or quarantined
    // file does not stop the loop.
    for (const std::string& name : ListFolder(folder)) {
        if (!IsCandidateName(name) || !IsRegularFile(folder + "/" + name))
            continue;
        IngestResult result = TakeIn(store, folder + "/" + name, options);
        PrintOutcome(name, result);
        // The code keeps the most serious result: 5 overwrites anything, and 1 only replaces 0.
        // Quarantined then failed ends as 5, and failed then quarantined also stays 5.
        if (result.outcome == IngestOutcome::Failed)
            code = ExitNotTaken;
        else if (result.outcome == IngestOutcome::Quarantined && code == ExitOk)
            code = ExitQuarantined;
    }
    return code;
}

int List(Store& store, const Arguments& args)
{
    ReportQuery query;
    query.customer = Value(args, "--customer");
    query.customerId = Value(args, "--customer-id");
    query.serialNumber = Value(args, "--serial");
    query.product = Value(args, "--product");
    query.region = Value(args, "--region");
    query.receivedFrom = Value(args, "--from");
    query.receivedTo = Value(args, "--to");
    query.hasNoAnswers = Flag(args, "--no-answers");
    query.missingMandatory = Flag(args, "--missing");
    query.duplicatesOnly = Flag(args, "--duplicates");
    query.quarantinedOnly = Flag(args, "--quarantined");
    // The default page size is 100 rows unless --limit overrides it.
    query.limit = 100;
    // A non-numeric --offset or --limit is a usage error, caught before the store is queried.
    if ((args.values.count("--offset") && !ParseNumber(Value(args, "--offset"), query.offset)) ||
        (args.values.count("--limit") && !ParseNumber(Value(args, "--limit"), query.limit))) {
        std::cerr << "inbox: --offset and --limit take a number\n";
        return ExitUsage;
    }
    ReportPage page = store.ListReports(query);
    // The whole listing is built first and written in one go.
    std::ostringstream out;
    for (const ReportSummary& r : page.items) {
        out << "#" << r.id << "  " << r.receivedAt << "  ";
        // A quarantined archive has no report fields, so its row shows the archive name and the
        // refusal reason instead.
        if (r.quarantined) {
            out << "QUARANTINED  " << OneLine(r.archiveName) << "  " << OneLine(r.quarantineReason) << "\n";
            continue;
        }
        out << OneLine(r.customerName) << " | " << OneLine(r.serialNumber) << " | " << OneLine(r.product) << " | "
            << OneLine(r.region);
        if (r.noAnswers)
            out << "  No:" << r.noAnswers;
        if (r.missingMandatory)
            out << "  missing:" << r.missingMandatory;
        if (r.duplicateOf)
            out << "  duplicate of #" << r.duplicateOf;
        out << "\n";
    }
    // The footer compares the rows printed on this page with page.total.
    out << page.items.size() << " of " << page.total << " shown\n";
    std::cout << out.str();
    return ExitOk;
}

int Show(Store& store, const std::string& idText)
{
    std::int64_t id = 0;
    // A sign or a non-digit makes the id a usage error (2), not a missing report (4).
    if (!ParseNumber(idText, id)) {
        std::cerr << "inbox: show takes a report id (a number)\n";
        return ExitUsage;
    }
    std::optional<ReportDetail> found = store.GetReport(id);
    if (!found) {
        std::cerr << "inbox: no report #" << id << "\n";
        return ExitNotFound;
    }
    const ReportDetail& d = *found;
    std::ostringstream out;
    out << "Report #" << d.summary.id << ", received " << d.summary.receivedAt << " as "
        << OneLine(d.summary.archiveName) << (d.sealed ? " (sealed)" : "") << "\n";
    out << "Archive: " << d.archivePath << " (" << d.archiveSize << " bytes, sha256 " << d.archiveSha256 << ")\n";
    // A quarantined archive shows only its archive lines and still exits 0.
    if (d.summary.quarantined) {
        out << "QUARANTINED: " << OneLine(d.summary.quarantineReason) << "\n";
        std::cout << out.str();
        return ExitOk;
    }
    if (d.summary.duplicateOf)
        out << "A duplicate of report #" << d.summary.duplicateOf << "\n";
    // Formats a list of ids as "#3, #7", or "none" when the list is empty.
    auto ids = [](const std::vector<std::int64_t>& list) {
        std::string text;
        for (std::int64_t other : list)
            text += (text.empty() ? "#" : ", #") + std::to_string(other);
        return text.empty() ? std::string("none") : text;
    };
    out << "This device's earlier reports: " << ids(d.earlierReports) << "; later: " << ids(d.laterReports) << "\n";
    std::string group;
    for (const FieldValue& f : d.fields) {
        if (f.label.empty())
            continue;  // the question texts and answers follow below
        // A group heading is printed each time the group changes from the previous field, so
        // fields of one group appear under one heading only when they come consecutively.
        if (f.group != group) {
            group = f.group;
            out << "\n[" << group << "]\n";
        }
        const std::string label = f.label;
        // The label is non-empty here because unlabelled fields were skipped above. A label that
        // already ends in ':' gets only a space, so no "Name::" appears.
        out << "  " << label << (label.back() == ':' ? " " : ": ") << OneLine(f.value) << (f.mandatory && !f.filled ? "   <- missing" : "")
            << "\n";
    }
    std::string title;
    for (const QuestionAnswer& a : d.answers) {
        if (a.title != title) {
            title = a.title;
            out << "\n" << title << "\n";
        }
        out << "  " << a.question << "\n";
        if (a.hasYesNo) {
            // No is printed in capitals so it stands out from Yes.
            const char* answer = a.answer == Answer::Yes ? "Yes" : a.answer == Answer::No ? "NO" : "not answered";
            out << "    Answer: " << answer << "\n";
        }
        if (!a.comment.empty()) {
            // Continuation lines are indented by 14 spaces, the width of "    Comment:  ", so a
            // multi-line comment stays aligned under its first line.
            std::string comment = Shown(a.comment);
            std::string indented;
            for (char c : comment)
                indented += c == '\n' ? std::string("\n              ") : std::string(1, c);
            out << "    Comment:  " << indented << "\n";
        }
    }
    if (d.description.present) {
        const Description& s = d.description;
        out << "\nDescription (" << OneLine(s.version) << ")\n";
        out << "  Collection date: " << OneLine(s.collectionDate) << "\n";
        std::string addresses;
        for (const std::string& a : s.ipAddresses)
            addresses += (addresses.empty() ? "" : ", ") + a;
        out << "  IP addresses:    " << OneLine(addresses) << "\n";
        if (!s.product.empty())
            out << "  Product:         " << OneLine(s.product) << "\n";
        out << "  Computer name:   " << OneLine(s.computerName) << "\n";
        out << "  Region:          " << OneLine(s.region) << "\n";
        out << "  Subject:         " << OneLine(s.subject) << "\n";
        out << "  Problem:         " << OneLine(s.problem) << "\n";
    }
    out << "\nFiles (" << d.files.size() << "):\n";
    for (const CollectedFile& f : d.files)
        out << "  " << OneLine(f.entryName) << "  " << f.size << " bytes  " << OneLine(f.storedPath) << "\n";
    std::cout << out.str();
    return ExitOk;
}

}  // namespace

int RunCli(int argc, char** argv, ServeFunction serve)
{
    Arguments args = Parse(argc, argv);
    // `serve` is recognised only when the whole line parsed without error. Its own options must
    // therefore be known to Parse, as --listen and --help are.
    if (serve && args.error.empty() && !args.positional.empty() && args.positional[0] == "serve") {
        std::vector<std::string> rest;
        bool named = false;
        // Only the first literal "serve" is removed. Every other argument, --store included, is
        // passed on in order.
        for (int i = 1; i < argc; ++i) {
            if (!named && std::string(argv[i]) == "serve") {
                named = true;
                continue;
            }
            rest.push_back(argv[i]);
        }
        return serve(rest);
    }
    if (!args.error.empty()) {
        std::cerr << "inbox: " << args.error << "\n" << kUsage;
        return ExitUsage;
    }
    if (Flag(args, "--help") || Flag(args, "-h")) {
        std::cout << kUsage;
        return ExitOk;
    }
    if (args.positional.empty()) {
        std::cerr << kUsage;
        return ExitUsage;
    }
    const std::string command = args.positional[0];
    // Only ingest and watch change the store, so only they open it read-write.
    const bool writer = command == "ingest" || command == "watch";
    // `list` takes no argument after the command; show, ingest and watch take exactly one.
    const std::size_t wanted = command == "list" ? 1 : 2;
    if (command != "ingest" && command != "watch" && command != "list" && command != "show") {
        std::cerr << "inbox: unknown command " << OneLine(command) << "\n" << kUsage;
        return ExitUsage;
    }
    if (args.positional.size() != wanted) {
        std::cerr << "inbox: wrong number of arguments for " << command << "\n" << kUsage;
        return ExitUsage;
    }
    const std::string storeFolder = Value(args, "--store", "./inbox-store");
    try {
        // A read-only command needs an existing store folder and does not create one.
        if (!writer && !IsFolder(storeFolder)) {
            std::cerr << "inbox: no store at " << storeFolder << "\n";
            return ExitStore;
        }
        std::unique_ptr<Store> store = OpenStore(storeFolder, writer ? StoreMode::ReadWrite : StoreMode::ReadOnly);
        if (command == "list")
            return List(*store, args);
        if (command == "show")
            return Show(*store, args.positional[1]);
        // The key and --keep options are worked out for both ingest and watch.
        IngestOptions options = IngestOptionsOf(args, storeFolder);
        if (command == "ingest")
            return Ingest(*store, args.positional[1], options);
        WatchOptions watch;
        std::int64_t settle = 0;
        // Without --settle, the WatchOptions default stays. With it, a non-number is a usage
        // error.
        if (args.values.count("--settle")) {
            if (!ParseNumber(Value(args, "--settle"), settle)) {
                std::cerr << "inbox: --settle takes a number of milliseconds\n";
                return ExitUsage;
            }
            watch.settle = std::chrono::milliseconds(settle);
        }
        const std::string folder = args.positional[1];
        if (!IsFolder(folder)) {
            std::cerr << "inbox: no folder " << folder << "\n";
            return ExitNotFound;
        }
        std::cout << "inbox: watching " << folder << ", store " << storeFolder << std::endl;
        std::string error;
        // WatchFolder returns false with an error text when it cannot watch at all. That case ends
        // with exit 4.
        if (!WatchFolder(*store, folder, options, watch, PrintOutcome, error)) {
            std::cerr << "inbox: " << error << "\n";
            return ExitNotFound;
        }
        std::cout << "inbox: stopped" << std::endl;
        return ExitOk;
    } catch (const StoreError& e) {
        std::cerr << "inbox: " << e.what() << "\n";
        return ExitStore;
    }
}

}  // namespace inbox
