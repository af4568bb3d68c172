// The SQLite store behind the Store interface. Every query binds its values; the schema
// is versioned with the database's user_version and migrated forward on a writer's open.
#include "Store.h"

#include "Questions.h"
#include "ReportFields.h"
#include "StoredValue.h"
#include "Files.h"
#include "Text.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace inbox {

// The database's file name inside the store folder; the constructor joins it to the folder path.
const char* const kDatabaseFile = "inbox.sqlite";

namespace {

// Each step takes the schema from its version to the next; never edit a released step,
// add one.
const char* const kMigrations[] = {
    // 0 -> 1
    R"sql(
CREATE TABLE customers (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    number TEXT NOT NULL,
    UNIQUE (name, number)
);
CREATE TABLE devices (
    id INTEGER PRIMARY KEY,
    serial_number TEXT NOT NULL UNIQUE,
    product TEXT NOT NULL
);
CREATE TABLE archives (
    id INTEGER PRIMARY KEY,
    received_at TEXT NOT NULL,
    name TEXT NOT NULL,
    path TEXT NOT NULL,
    sha256 TEXT NOT NULL UNIQUE,
    size INTEGER NOT NULL,
    sealed INTEGER NOT NULL,
    times_received INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE quarantine (
    archive_id INTEGER PRIMARY KEY REFERENCES archives(id),
    reason TEXT NOT NULL
);
CREATE TABLE reports (
    id INTEGER PRIMARY KEY REFERENCES archives(id),
    customer_id INTEGER REFERENCES customers(id),
    device_id INTEGER REFERENCES devices(id),
    content_sha256 TEXT NOT NULL,
    duplicate_of INTEGER REFERENCES reports(id),
    customer_name TEXT NOT NULL,
    customer_number TEXT NOT NULL,
    serial_number TEXT NOT NULL,
    product TEXT NOT NULL,
    region TEXT NOT NULL,
    installation_start TEXT NOT NULL,
    installation_end TEXT NOT NULL,
    no_answers INTEGER NOT NULL,
    missing_mandatory INTEGER NOT NULL,
    extracted_folder TEXT NOT NULL,
    ini_version TEXT NOT NULL DEFAULT ''
);
CREATE INDEX reports_content ON reports(content_sha256);
CREATE INDEX reports_device ON reports(device_id);
CREATE TABLE fields (
    report_id INTEGER NOT NULL REFERENCES reports(id),
    position INTEGER NOT NULL,
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (report_id, position)
);
CREATE TABLE answers (
    report_id INTEGER NOT NULL REFERENCES reports(id),
    grp TEXT NOT NULL,
    number INTEGER NOT NULL,
    answer INTEGER NOT NULL,
    comment TEXT NOT NULL,
    PRIMARY KEY (report_id, grp, number)
);
CREATE TABLE descriptions (
    report_id INTEGER PRIMARY KEY REFERENCES reports(id),
    version TEXT NOT NULL,
    collection_date TEXT NOT NULL,
    ip_addresses TEXT NOT NULL,
    product TEXT NOT NULL,
    computer_name TEXT NOT NULL,
    region TEXT NOT NULL,
    subject TEXT NOT NULL,
    problem TEXT NOT NULL,
    raw TEXT NOT NULL
);
CREATE TABLE files (
    report_id INTEGER NOT NULL REFERENCES reports(id),
    position INTEGER NOT NULL,
    entry_name TEXT NOT NULL,
    stored_path TEXT NOT NULL,
    size INTEGER NOT NULL,
    PRIMARY KEY (report_id, position)
);
)sql",
};
// The schema version this program expects is the number of migration steps: with one step, a fresh
// database at user_version 0 is migrated to 1.
const int kSchemaVersion = sizeof(kMigrations) / sizeof(kMigrations[0]);

// Owns one prepared statement. Any prepare or step error becomes a StoreError carrying SQLite's
// message, and the destructor finalizes the statement on every exit path.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw StoreError(std::string("store query failed: ") + sqlite3_errmsg(db));
        m_db = db;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& value)
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the bound string may be a temporary
        // that is gone before Step. The explicit size keeps any embedded NUL.
        sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, std::int64_t value)
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Statement& BindNull(int index)
    {
        sqlite3_bind_null(m_stmt, index);
        return *this;
    }
    // True while a row is there.
    bool Step()
    {
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // Any other result, such as a constraint violation or SQLITE_BUSY after the busy timeout,
        // ends in a StoreError.
        throw StoreError(std::string("store query failed: ") + sqlite3_errmsg(m_db));
    }
    std::string Text(int column) const
    {
        const unsigned char* text = sqlite3_column_text(m_stmt, column);
        // A NULL column yields an empty string; the byte count keeps text with embedded NULs
        // whole.
        return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_stmt, column))
                    : std::string();
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    bool IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    // Ready for the next row's values.
    void Reset()
    {
        // Resetting rewinds the statement, and clearing the bindings leaves every parameter NULL
        // until it is bound again, so a loop that reuses one statement cannot carry a value over
        // from the previous row.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// Zero-padded year-month-day then hour:minute:second in UTC, so that text order equals time order;
// ListReports' date filters compare received_at as text and rely on that.
std::string NowUtc()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

// A search text as a LIKE pattern that matches it anywhere, with its own % and _ literal.
std::string ContainsPattern(const std::string& text)
{
    // For example, 50%_off becomes %50\%\_off%; the backslash is the escape character that
    // ListReports declares with ESCAPE.
    std::string out = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "%";
}

using KeyValues = std::vector<std::pair<std::string, std::string>>;

// Returns the first pair whose key matches exactly, case included, or "" when none does, so an
// absent key and an empty value look the same.
std::string ValueOf(const KeyValues& values, const std::string& key)
{
    for (const auto& kv : values)
        if (kv.first == key)
            return kv.second;
    return std::string();
}

// ReadSummary reads these by index 0 to 13, and GetReport appends its own columns from index 14
// on, so reordering or inserting a column here shifts both.
const char* const kSummaryColumns =
    "a.id, a.received_at, a.name, r.customer_name, r.customer_number, r.serial_number, r.product, r.region, "
    "r.installation_start, r.installation_end, r.no_answers, r.missing_mandatory, r.duplicate_of, q.reason";

ReportSummary ReadSummary(const Statement& s)
{
    ReportSummary r;
    r.id = s.Int(0);
    r.receivedAt = s.Text(1);
    r.archiveName = s.Text(2);
    r.customerName = s.Text(3);
    r.customerId = s.Text(4);
    r.serialNumber = s.Text(5);
    r.product = s.Text(6);
    r.region = s.Text(7);
    r.installationStart = s.Text(8);
    r.installationEnd = s.Text(9);
    r.noAnswers = static_cast<int>(s.Int(10));
    r.missingMandatory = static_cast<int>(s.Int(11));
    // duplicate_of is NULL both for an original report and for a quarantined archive, which has no
    // reports row; both read as 0.
    r.duplicateOf = s.IsNull(12) ? 0 : s.Int(12);
    // The archive counts as quarantined exactly when the LEFT JOINed quarantine row supplied a
    // reason.
    r.quarantined = !s.IsNull(13);
    r.quarantineReason = s.Text(13);
    return r;
}

// Holds one SQLite connection to the store folder's database for its whole life. A writer also
// holds an exclusive lock on a lock file, and each write method runs inside its own BEGIN
// IMMEDIATE transaction.
class SqliteStore : public Store {
public:
    SqliteStore(std::string folder, StoreMode mode) : m_folder(std::move(folder))
    {
        std::string path = m_folder + "/" + kDatabaseFile;
        // Only a writer may create the database file; a reader on a folder without it is turned
        // away below.
        int flags = mode == StoreMode::ReadOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (mode == StoreMode::ReadWrite) {
            ::mkdir(m_folder.c_str(), 0755);
            // One writer per store: two would take the same upload twice.
            m_writerLock = FileHandle(::open((m_folder + "/writer.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
            if (!m_writerLock)
                throw StoreError("cannot write to the store folder " + m_folder + ": " + std::strerror(errno));
            // LOCK_NB makes a second writer fail at once instead of waiting. An flock lock belongs
            // to the open descriptor and is released when that descriptor is closed.
            if (::flock(m_writerLock.get(), LOCK_EX | LOCK_NB) != 0)
                throw StoreError("another inbox is writing to the store " + m_folder + " (inbox watch?)");
        }
        struct stat info;
        // Only a missing database inside an existing folder counts as not ready; a missing folder
        // falls through to the open, which then fails with a StoreError.
        if (mode == StoreMode::ReadOnly && ::stat(m_folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
            ::stat(path.c_str(), &info) != 0 && errno == ENOENT)
            throw StoreNotReady("the store has no database yet; inbox watch or inbox ingest creates it");
        // m_db refers to m_connection.handle, so even a failed open's handle is closed by
        // Connection's destructor when the constructor throws. NOMUTEX turns off the connection's
        // own locking, so one store object must not be used from two threads at once.
        if (sqlite3_open_v2(path.c_str(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            throw StoreError("cannot open the store database " + path + ": " + message);
        }
        // A query blocked by another connection's lock is retried for up to 10 seconds (the value
        // is in milliseconds) before it fails.
        sqlite3_busy_timeout(m_db, 10000);
        // SQLite enables foreign key checks per connection and leaves them off by default. With
        // them on, a reports row needs its archives row to exist first.
        Exec("PRAGMA foreign_keys = ON");
        int version = static_cast<int>(ScalarInt("PRAGMA user_version"));
        // A database written with a later schema is refused by readers and writers alike, since
        // this code knows none of the newer steps.
        if (version > kSchemaVersion)
            throw StoreError("the store was written by a newer inbox (schema " + std::to_string(version) + ")");
        // Readers return here, before the journal mode and migration: they need the current schema
        // and never change the file.
        if (mode == StoreMode::ReadOnly) {
            if (version < kSchemaVersion)
                throw StoreNotReady("the store's schema is older than this program's; open it once with a "
                                    "writer (inbox ingest) to migrate it");
            return;
        }
        // Readers (the web pages) go on reading while the service writes.
        Exec("PRAGMA journal_mode = WAL");
        // Runs each missing step in order; a database at version 0 with kSchemaVersion 1 runs step
        // 0 only.
        Migrate(version);
    }

    const std::string& Folder() const override { return m_folder; }

    ReportPage ListReports(const ReportQuery& query) override
    {
        // AddReport and AddQuarantine each give an archive only one of these two rows, so this
        // first condition splits the list into accepted and refused archives.
        std::string where = query.quarantinedOnly ? "q.reason IS NOT NULL" : "q.reason IS NULL";
        std::vector<std::string> params;
        // Each non-empty filter adds a LIKE clause on a reports column. Its pattern goes into
        // params, so the text is bound rather than spliced into the SQL, and params stays in the
        // same order as the question marks.
        auto contains = [&](const std::string& value, const char* column) {
            if (value.empty())
                return;
            where += std::string(" AND r.") + column + " LIKE ? ESCAPE '\\'";
            params.push_back(ContainsPattern(value));
        };
        contains(query.customer, "customer_name");
        contains(query.customerId, "customer_number");
        contains(query.serialNumber, "serial_number");
        contains(query.product, "product");
        contains(query.region, "region");
        if (!query.receivedFrom.empty()) {
            where += " AND a.received_at >= ?";
            params.push_back(query.receivedFrom);
        }
        if (!query.receivedTo.empty()) {
            // Inclusive: every time of the last day sorts below its next character.
            where += " AND a.received_at < ?";
            params.push_back(query.receivedTo + "~");
        }
        if (query.hasNoAnswers)
            where += " AND r.no_answers > 0";
        if (query.missingMandatory)
            where += " AND r.missing_mandatory > 0";
        if (query.duplicatesOnly)
            where += " AND r.duplicate_of IS NOT NULL";
        const std::string from =
            " FROM archives a LEFT JOIN reports r ON r.id = a.id LEFT JOIN quarantine q ON q.archive_id = a.id WHERE ";

        ReportPage page;
        {
            // The count uses the same FROM, WHERE and parameters without LIMIT, so total covers
            // all pages.
            Statement count(m_db, ("SELECT COUNT(*)" + from + where).c_str());
            for (std::size_t i = 0; i < params.size(); ++i)
                count.Bind(static_cast<int>(i + 1), params[i]);
            if (count.Step())
                page.total = count.Int(0);
        }
        Statement list(m_db, (std::string("SELECT ") + kSummaryColumns + from + where +
                              " ORDER BY a.id DESC LIMIT ? OFFSET ?").c_str());
        int index = 1;
        for (const std::string& p : params)
            list.Bind(index++, p);
        // A negative limit or offset is bound as 0; with LIMIT 0 the page holds no items, but
        // total is still set.
        list.Bind(index++, query.limit < 0 ? std::int64_t(0) : query.limit);
        list.Bind(index++, query.offset < 0 ? std::int64_t(0) : query.offset);
        while (list.Step())
            page.items.push_back(ReadSummary(list));
        return page;
    }

    // Builds the full view of one archive. It reads the summary and archive facts and the device's
    // other reports first; then, only for an accepted archive, it reads the fields, the answers in
    // form order, the description and the files.
    std::optional<ReportDetail> GetReport(std::int64_t id) override
    {
        ReportDetail detail;
        {
            Statement s(m_db, (std::string("SELECT ") + kSummaryColumns +
                               ", a.path, a.sha256, a.size, a.sealed, r.device_id"
                               " FROM archives a LEFT JOIN reports r ON r.id = a.id"
                               " LEFT JOIN quarantine q ON q.archive_id = a.id WHERE a.id = ?").c_str());
            s.Bind(1, id);
            // An id with no archives row yields nullopt.
            if (!s.Step())
                return std::nullopt;
            detail.summary = ReadSummary(s);
            detail.archivePath = s.Text(14);
            detail.archiveSha256 = s.Text(15);
            detail.archiveSize = s.Int(16);
            detail.sealed = s.Int(17) != 0;
            // device_id is NULL for quarantined archives and for reports without a serial number,
            // so neither gets earlier or later report lists.
            if (!s.IsNull(18))
                ReadDeviceChain(id, s.Int(18), detail);
        }
        // A quarantined archive has no rows in the tables below, so it returns with the summary
        // and archive facts only.
        if (detail.summary.quarantined)
            return detail;

        std::vector<std::pair<std::string, std::string>> values;
        {
            Statement s(m_db, "SELECT key, value FROM fields WHERE report_id = ? ORDER BY position");
            s.Bind(1, id);
            while (s.Step())
                values.emplace_back(s.Text(0), s.Text(1));
        }
        for (const auto& kv : values) {
            // A stored key missing from the catalogue is skipped. filled is not stored; it is
            // worked out again from the stored value.
            const ReportFieldDef* def = FindFieldDef(kv.first);
            if (def == nullptr)
                continue;
            FieldValue f;
            f.key = def->key;
            f.group = def->group;
            f.label = def->label;
            f.value = kv.second;
            f.mandatory = def->mandatory;
            f.filled = def->kind == FieldKind::YesNo ? IsAnswerGiven(ParseAnswer(kv.second))
                                                      : IsTextFilled(*def, kv.second);
            detail.fields.push_back(f);
        }
        {
            Statement s(m_db, "SELECT grp, number, answer, comment FROM answers WHERE report_id = ?");
            s.Bind(1, id);
            std::vector<QuestionAnswer> stored;
            while (s.Step()) {
                QuestionAnswer a;
                a.group = s.Text(0);
                a.number = static_cast<int>(s.Int(1));
                a.rawAnswer = static_cast<int>(s.Int(2));
                a.comment = s.Text(3);
                stored.push_back(a);
            }
            // In form order, with the texts of the form.
            for (std::size_t g = 0; g < kQuestionGroupCount; ++g) {
                const QuestionGroupDef& group = kQuestionGroups[g];
                for (int n = 1; n <= group.questions; ++n) {
                    QuestionAnswer a;
                    // Every question on the form gets an entry even without a stored row. The
                    // primary key (report_id, grp, number) allows at most one stored row per
                    // question, and that row supplies the answer and comment.
                    for (const QuestionAnswer& candidate : stored)
                        if (candidate.group == group.group && candidate.number == n)
                            a = candidate;
                    a.group = group.group;
                    a.title = group.prefix;
                    a.number = n;
                    a.question = group.texts[n - 1];
                    a.hasYesNo = n <= group.yesNo;
                    // Questions past group.yesNo take only a comment, so their answer is forced to
                    // -1 (not answered) whatever was stored. Of the rest, only 1 reads as Yes; any
                    // other stored value, such as 0, reads as No.
                    if (!a.hasYesNo)
                        a.rawAnswer = -1;
                    a.answer = a.rawAnswer == -1 ? Answer::NotAnswered
                                                 : (a.rawAnswer == 1 ? Answer::Yes : Answer::No);
                    detail.answers.push_back(a);
                }
            }
        }
        {
            Statement s(m_db, "SELECT version, collection_date, ip_addresses, product, computer_name, region, "
                              "subject, problem, raw FROM descriptions WHERE report_id = ?");
            s.Bind(1, id);
            if (s.Step()) {
                Description& d = detail.description;
                d.present = true;
                d.version = s.Text(0);
                d.collectionDate = s.Text(1);
                // AddReport stored the addresses joined by single spaces; SplitWords makes a list
                // of them again.
                d.ipAddresses = SplitWords(s.Text(2));
                d.product = s.Text(3);
                d.computerName = s.Text(4);
                d.region = s.Text(5);
                d.subject = s.Text(6);
                d.problem = s.Text(7);
                d.raw = s.Text(8);
            }
        }
        {
            Statement s(m_db, "SELECT entry_name, stored_path, size FROM files WHERE report_id = ? ORDER BY position");
            s.Bind(1, id);
            while (s.Step())
                detail.files.push_back({s.Text(0), s.Text(1), s.Int(2)});
        }
        return detail;
    }

    std::vector<QuarantineEntry> ListQuarantine() override
    {
        std::vector<QuarantineEntry> entries;
        Statement s(m_db, "SELECT a.id, a.received_at, a.name, a.path, a.size, q.reason FROM quarantine q "
                          "JOIN archives a ON a.id = q.archive_id ORDER BY a.id DESC");
        while (s.Step())
            entries.push_back({s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Int(4), s.Text(5)});
        return entries;
    }

    std::optional<std::int64_t> FindArchive(const std::string& sha256) override
    {
        Statement s(m_db, "SELECT id FROM archives WHERE sha256 = ?");
        s.Bind(1, sha256);
        if (s.Step())
            return s.Int(0);
        return std::nullopt;
    }

    // Only the received count changes; the archive's other columns and its report stay as they
    // are. An unknown id updates no row and raises no error.
    void NoteReceivedAgain(std::int64_t id) override
    {
        Statement s(m_db, "UPDATE archives SET times_received = times_received + 1 WHERE id = ?");
        s.Bind(1, id);
        s.Step();
    }

    // Writes an accepted archive and everything read from it in one transaction, so a failure at
    // any insert rolls all of it back when transaction goes out of scope. The archive row's id
    // becomes the reports id and the report_id of every child row.
    std::int64_t AddReport(const NewReport& report) override
    {
        Transaction transaction(*this);
        std::int64_t id = InsertArchive(report.archive);

        // Every value as the report program loads it, in UTF-8.
        KeyValues decoded;
        int noAnswers = 0, missing = 0;
        // One decoded value per catalogue entry, in catalogue order, whether the upload had the
        // key or not; a missing key is decoded from "".
        for (std::size_t i = 0; i < ReportFieldDefs().size(); ++i) {
            const ReportFieldDef& def = ReportFieldDefs()[i];
            std::string raw = ValueOf(report.values, def.key);
            std::string value;
            bool filled;
            if (def.kind == FieldKind::YesNo) {
                int answer = ParseAnswer(raw);
                value = std::to_string(answer);
                filled = IsAnswerGiven(answer);
                // Counts yes/no fields whose parsed answer is neither 1 nor -1, which GetReport
                // shows as No; a parsed 0, for example, adds one.
                if (answer != -1 && answer != 1)
                    ++noAnswers;
            } else {
                value = Cp1252ToUtf8(LoadTextValue(def, raw));
                filled = IsTextFilled(def, value);
            }
            if (def.mandatory && !filled)
                ++missing;
            decoded.emplace_back(def.key, value);
        }
        auto get = [&](const std::string& key) { return ValueOf(decoded, key); };

        std::optional<std::int64_t> customer;
        // A customer row is made when either the name or the number is non-empty, and reports with
        // the same pair share one row. The DO UPDATE leaves the name unchanged, but unlike DO
        // NOTHING it makes RETURNING yield the id of an existing row.
        if (!get("CustomerName").empty() || !get("CustomerID").empty())
            customer = UpsertRow("INSERT INTO customers (name, number) VALUES (?, ?) "
                                 "ON CONFLICT (name, number) DO UPDATE SET name = excluded.name RETURNING id",
                                 get("CustomerName"), get("CustomerID"));
        std::optional<std::int64_t> device;
        // Devices are keyed by serial number alone, so a later report with another product for the
        // same serial overwrites the stored product.
        if (!get("ProductSerialNumber").empty())
            device = UpsertRow("INSERT INTO devices (serial_number, product) VALUES (?, ?) "
                               "ON CONFLICT (serial_number) DO UPDATE SET product = excluded.product RETURNING id",
                               get("ProductSerialNumber"), get("ProductType"));
        std::optional<std::int64_t> duplicateOf;
        {
            // MIN(id) picks the earliest report with this content hash, not the most recent
            // duplicate. The archive row inserted above has no reports row yet, so it cannot match
            // itself.
            Statement s(m_db, "SELECT MIN(id) FROM reports WHERE content_sha256 = ?");
            s.Bind(1, report.contentSha256);
            if (s.Step() && !s.IsNull(0))
                duplicateOf = s.Int(0);
        }
        {
            Statement s(m_db, "INSERT INTO reports (id, customer_id, device_id, content_sha256, duplicate_of, "
                              "customer_name, customer_number, serial_number, product, region, installation_start, "
                              "installation_end, no_answers, missing_mandatory, extracted_folder, ini_version) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            s.Bind(1, id);
            // An empty optional is bound as NULL, so the foreign key columns stay NULL rather than
            // 0.
            customer ? s.Bind(2, *customer) : s.BindNull(2);
            device ? s.Bind(3, *device) : s.BindNull(3);
            s.Bind(4, report.contentSha256);
            duplicateOf ? s.Bind(5, *duplicateOf) : s.BindNull(5);
            s.Bind(6, get("CustomerName")).Bind(7, get("CustomerID")).Bind(8, get("ProductSerialNumber"));
            s.Bind(9, get("ProductType")).Bind(10, get("CustomerRegion")).Bind(11, get("InstallationStart"));
            s.Bind(12, get("InstallationEnd")).Bind(13, std::int64_t(noAnswers)).Bind(14, std::int64_t(missing));
            // The INI version comes undecoded from the report file and is converted with
            // Cp1252ToUtf8, like the text fields.
            s.Bind(15, report.extractedFolder).Bind(16, Cp1252ToUtf8(report.iniVersion));
            s.Step();
        }
        {
            Statement fields(m_db, "INSERT INTO fields (report_id, position, key, value) VALUES (?, ?, ?, ?)");
            Statement answers(m_db,
                              "INSERT INTO answers (report_id, grp, number, answer, comment) VALUES (?, ?, ?, ?, ?)");
            // position records catalogue order, which GetReport restores with ORDER BY position.
            std::int64_t position = 0;
            for (const auto& kv : decoded) {
                fields.Reset();
                fields.Bind(1, id).Bind(2, position++).Bind(3, kv.first).Bind(4, kv.second);
                fields.Step();
            }
            for (std::size_t g = 0; g < kQuestionGroupCount; ++g) {
                const QuestionGroupDef& group = kQuestionGroups[g];
                for (int n = 1; n <= group.questions; ++n) {
                    // For a comment-only question (n above group.yesNo) no answer key is read and
                    // -1 is stored; every question still gets a row with its comment.
                    std::string answer = n <= group.yesNo ? get(QuestionAnswerKey(group, n)) : "-1";
                    answers.Reset();
                    answers.Bind(1, id).Bind(2, std::string(group.group)).Bind(3, std::int64_t(n));
                    answers.Bind(4, std::int64_t(ParseAnswer(answer)));
                    answers.Bind(5, get(QuestionTextKey(group, n)));
                    answers.Step();
                }
            }
        }
        if (report.description.present) {
            const Description& d = report.description;
            std::string addresses;
            for (const std::string& a : d.ipAddresses)
                addresses += (addresses.empty() ? "" : " ") + a;
            Statement s(m_db, "INSERT INTO descriptions (report_id, version, collection_date, ip_addresses, product, "
                              "computer_name, region, subject, problem, raw) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            s.Bind(1, id).Bind(2, d.version).Bind(3, d.collectionDate).Bind(4, addresses).Bind(5, d.product);
            s.Bind(6, d.computerName).Bind(7, d.region).Bind(8, d.subject).Bind(9, d.problem).Bind(10, d.raw);
            s.Step();
        }
        {
            Statement s(m_db, "INSERT INTO files (report_id, position, entry_name, stored_path, size) VALUES (?, ?, ?, ?, ?)");
            std::int64_t position = 0;
            for (const CollectedFile& f : report.files) {
                s.Reset();
                s.Bind(1, id).Bind(2, position++).Bind(3, f.entryName).Bind(4, f.storedPath).Bind(5, f.size);
                s.Step();
            }
        }
        // Until this point, any exception from a Step leaves the transaction uncommitted, and its
        // destructor rolls back.
        transaction.Commit();
        return id;
    }

    // Writes only the archive row and its reason, in one transaction, so a refused archive gets no
    // reports row.
    std::int64_t AddQuarantine(const ReceivedArchive& archive, const std::string& reason) override
    {
        Transaction transaction(*this);
        std::int64_t id = InsertArchive(archive);
        Statement s(m_db, "INSERT INTO quarantine (archive_id, reason) VALUES (?, ?)");
        s.Bind(1, id).Bind(2, reason);
        s.Step();
        transaction.Commit();
        return id;
    }

private:
    // BEGIN IMMEDIATE takes the write lock at the start, so a busy database makes the write wait
    // or fail here, before any insert is made.
    class Transaction {
    public:
        explicit Transaction(SqliteStore& store) : m_store(store) { m_store.Exec("BEGIN IMMEDIATE"); }
        ~Transaction()
        {
            // sqlite3_exec is called directly and its result ignored, because Exec throws and a
            // destructor must not.
            if (!m_done)
                sqlite3_exec(m_store.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        void Commit()
        {
            m_store.Exec("COMMIT");
            // m_done is set only after COMMIT succeeds; a failing COMMIT throws, and the
            // destructor then rolls back.
            m_done = true;
        }

    private:
        SqliteStore& m_store;
        bool m_done = false;
    };

    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        // sqlite3_exec runs every statement in the string, which lets Migrate apply a whole
        // multi-statement step in one call.
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError("store statement failed: " + message);
        }
    }

    std::int64_t ScalarInt(const char* sql)
    {
        Statement s(m_db, sql);
        // A statement that returns no row gives 0.
        return s.Step() ? s.Int(0) : 0;
    }

    void Migrate(int from)
    {
        for (int version = from; version < kSchemaVersion; ++version) {
            // Each step commits together with its user_version bump, so an interrupted migration
            // leaves the database at the last completed version, and the next writer's open
            // resumes from there.
            Transaction transaction(*this);
            Exec(kMigrations[version]);
            Exec("PRAGMA user_version = " + std::to_string(version + 1));
            transaction.Commit();
        }
    }

    // The id of the row an insert-or-update of two values names.
    std::optional<std::int64_t> UpsertRow(const char* sql, const std::string& first, const std::string& second)
    {
        Statement s(m_db, sql);
        s.Bind(1, first).Bind(2, second);
        // RETURNING yields the row's id whether the row was inserted or updated; no row gives
        // nullopt.
        if (s.Step())
            return s.Int(0);
        return std::nullopt;
    }

    std::int64_t InsertArchive(const ReceivedArchive& archive)
    {
        Statement s(m_db, "INSERT INTO archives (received_at, name, path, sha256, size, sealed) "
                          "VALUES (?, ?, ?, ?, ?, ?)");
        // An archive without its own receipt time is stamped with the current UTC time.
        s.Bind(1, archive.receivedAt.empty() ? NowUtc() : archive.receivedAt);
        s.Bind(2, NameToUtf8(archive.archiveName)).Bind(3, archive.archivePath).Bind(4, archive.sha256);
        s.Bind(5, archive.size).Bind(6, std::int64_t(archive.sealed ? 1 : 0));
        s.Step();
        // The new row's id is read as the connection's last insert rowid, right after the insert
        // and on the same connection.
        return sqlite3_last_insert_rowid(m_db);
    }

    void ReadDeviceChain(std::int64_t id, std::int64_t device, ReportDetail& detail)
    {
        // The device's other reports, duplicates left out: they are not a new report.
        Statement s(m_db, "SELECT id FROM reports WHERE device_id = ? AND duplicate_of IS NULL AND id <> ? ORDER BY id");
        s.Bind(1, device).Bind(2, id);
        while (s.Step()) {
            std::int64_t other = s.Int(0);
            (other < id ? detail.earlierReports : detail.laterReports).push_back(other);
        }
    }

    // Closed however the constructor ends.
    struct Connection {
        sqlite3* handle = nullptr;
        ~Connection() { sqlite3_close(handle); }
    };

    std::string m_folder;
    // Declared before m_connection, so on destruction the database closes first and the lock
    // descriptor is released after it.
    FileHandle m_writerLock;
    Connection m_connection;
    // Declared after m_connection, so it binds to a member that is already constructed; every
    // sqlite3 call goes through this reference to the handle.
    sqlite3*& m_db = m_connection.handle;
};

}  // namespace

// Each call opens a fresh connection. flock locks belong to each open, so a second writer on the
// same folder fails even within the same process while the first store is alive.
std::unique_ptr<Store> OpenStore(const std::string& folder, StoreMode mode)
{
    return std::make_unique<SqliteStore>(folder, mode);
}

}  // namespace inbox
