#pragma once
// The inbox's one store interface. Every reader (the CLI, the web pages) and the one
// writer (ingest) go through it, so a centre that outgrows one machine can put another
// database behind the same calls. Plain structs in, plain structs out.
//
// Ids: every archive received gets one id. A report is an archive that passed
// verification; a quarantined archive keeps its id and appears in the report list only
// when the query asks for quarantined archives. Stored paths are relative to the store
// folder (join them with Store::Folder(); they never leave it).
//
// Failures of the database itself throw StoreError; "not found" is an empty optional.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace inbox {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A reader found the store folder but not yet a database it can read: no database, or
// one a writer has still to create or migrate. A reader started beside the writer (the
// web pages beside `inbox watch`) waits for it instead of giving up.
struct StoreNotReady : StoreError {
    using StoreError::StoreError;
};

enum class Answer { NotAnswered, Yes, No };

// ---------- the report list ----------

struct ReportQuery {
    // Search: each non-empty text must occur in its field (case-insensitive for ASCII).
    std::string customer;      // CustomerName
    std::string customerId;    // CustomerID
    std::string serialNumber;  // ProductSerialNumber
    std::string product;       // ProductType
    std::string region;        // CustomerRegion
    // Received date range, "yyyy-mm-dd", both ends inclusive; empty = open.
    std::string receivedFrom;
    std::string receivedTo;
    // Filters (all that are set must hold).
    bool hasNoAnswers = false;      // at least one question answered "No"
    bool missingMandatory = false;  // at least one mandatory field not filled
    bool duplicatesOnly = false;    // reports marked as a duplicate of an earlier one
    bool quarantinedOnly = false;   // quarantined archives instead of reports
    // Paging, newest first.
    std::int64_t offset = 0;
    std::int64_t limit = 50;
};

struct ReportSummary {
    std::int64_t id = 0;
    std::string receivedAt;    // UTC, "yyyy-mm-dd hh:mm:ss"
    std::string archiveName;   // file name as received (untrusted text)
    std::string customerName;
    std::string customerId;
    std::string serialNumber;
    std::string product;
    std::string region;
    std::string installationStart;
    std::string installationEnd;
    int noAnswers = 0;         // questions answered "No"
    int missingMandatory = 0;  // mandatory fields not filled
    std::int64_t duplicateOf = 0;  // 0: not a duplicate
    bool quarantined = false;
    std::string quarantineReason;
};

struct ReportPage {
    std::vector<ReportSummary> items;
    std::int64_t total = 0;  // matches of the query without paging
};

// ---------- one report ----------

struct FieldValue {
    std::string key;    // "CustomerName", ...
    std::string group;  // "GroupCustomer", ...
    std::string label;  // caption on the workstation's form ("" for question texts)
    std::string value;  // line breaks as "\r\n"
    bool mandatory = false;
    bool filled = false;
};

struct QuestionAnswer {
    std::string group;     // "GroupGeneral", "GroupHardware", "GroupSoftware", "GroupPerformance"
    std::string title;     // "General", "Hardware", "Software", "Performance"
    int number = 0;        // 1-based
    std::string question;  // the question's text as the form shows it
    bool hasYesNo = true;  // false for a free-text question
    Answer answer = Answer::NotAnswered;
    int rawAnswer = -1;    // the stored number (-1, 1, 2, or anything else shown as No)
    std::string comment;   // line breaks as "\r\n"
};

struct Description {
    bool present = false;     // the archive held a description text
    std::string version;      // first line, e.g. the collector's version text
    std::string collectionDate;
    std::vector<std::string> ipAddresses;
    std::string product;      // empty when the text has no "Product:" line
    std::string computerName;
    std::string region;
    std::string subject;
    std::string problem;      // may hold several lines ("\n")
    std::string raw;          // the whole text
};

struct CollectedFile {
    std::string entryName;   // name inside the archive (untrusted text, as received)
    std::string storedPath;  // relative to the store folder
    std::int64_t size = 0;
};

struct ReportDetail {
    ReportSummary summary;
    std::string archivePath;   // the original archive, relative to the store folder
    std::string archiveSha256;
    std::int64_t archiveSize = 0;
    bool sealed = false;       // arrived as a sealed .p7m
    std::vector<FieldValue> fields;        // every catalogue field, in file order
    std::vector<QuestionAnswer> answers;   // the 27 questions in form order
    Description description;
    std::vector<CollectedFile> files;
    std::vector<std::int64_t> earlierReports;  // same serial number, oldest first
    std::vector<std::int64_t> laterReports;    // same serial number, oldest first
};

struct QuarantineEntry {
    std::int64_t id = 0;
    std::string receivedAt;
    std::string archiveName;
    std::string archivePath;  // relative to the store folder
    std::int64_t archiveSize = 0;
    std::string reason;
};

// ---------- what ingest writes ----------

struct ReceivedArchive {
    std::string archiveName;   // as received
    std::string archivePath;   // relative to the store folder
    std::string sha256;
    std::int64_t size = 0;
    bool sealed = false;
    std::string receivedAt;    // UTC "yyyy-mm-dd hh:mm:ss"; empty: now
};

struct NewReport {
    ReceivedArchive archive;
    std::vector<std::pair<std::string, std::string>> values;  // key, raw stored value
    std::string contentSha256;  // of the report file: equal content = duplicate
    std::string extractedFolder;  // relative to the store folder
    std::string iniVersion;       // "INIVersion" of the report file
    Description description;
    std::vector<CollectedFile> files;
};

enum class StoreMode { ReadOnly, ReadWrite };

class Store {
public:
    virtual ~Store() = default;

    // The store folder the relative paths are below.
    virtual const std::string& Folder() const = 0;

    // Readers.
    virtual ReportPage ListReports(const ReportQuery& query) = 0;
    virtual std::optional<ReportDetail> GetReport(std::int64_t id) = 0;
    virtual std::vector<QuarantineEntry> ListQuarantine() = 0;

    // Writer (ingest). The id of an archive with these bytes already received, if any.
    virtual std::optional<std::int64_t> FindArchive(const std::string& sha256) = 0;
    // Counts one more receipt of an archive already stored.
    virtual void NoteReceivedAgain(std::int64_t id) = 0;
    // Records a verified report; marks it a duplicate when its content equals an earlier
    // report's. Returns its id.
    virtual std::int64_t AddReport(const NewReport& report) = 0;
    // Records an archive that failed verification. Returns its id.
    virtual std::int64_t AddQuarantine(const ReceivedArchive& archive, const std::string& reason) = 0;
};

// The store in `folder` (created with its database when `mode` is ReadWrite; schema
// migrated to the current version). ReadOnly opens an existing database without ever
// writing to it. Throws StoreError when it cannot be opened, StoreNotReady when a reader
// finds the folder but the database is missing or not yet migrated.
std::unique_ptr<Store> OpenStore(const std::string& folder, StoreMode mode);

// The file name of the database inside the store folder.
extern const char* const kDatabaseFile;  // "inbox.sqlite"

}  // namespace inbox
