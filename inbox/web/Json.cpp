/*
 * Builds the JSON API's documents from the same report, query and quarantine values that the HTML
 * pages use. The local Json writer appends tokens to one string and uses m_fresh to decide where
 * commas go, so callers chain key/value calls and never write separators themselves. SummaryFields
 * and Links are shared between the list and detail documents, and every text value passes through
 * JsonEscape.
 */
#include "Json.h"

#include "Escape.h"

namespace inbox::web {
namespace {

// A JSON text under construction; strings only through str().
class Json {
public:
    Json& null()
    {
        m_out += "null";
        m_fresh = false;
        return *this;
    }
    // str() neither writes a comma nor changes m_fresh, so it is used only by value(), which
    // handles both.
    Json& str(const std::string& value)
    {
        m_out += '"';
        m_out += JsonEscape(value);
        m_out += '"';
        return *this;
    }
    Json& key(const char* name)
    {
        // For example, open('{') then field("a",1) then field("b",2) gives {"a":1,"b":2}. The
        // first key finds m_fresh set by open, so it writes no comma; the second key finds it
        // cleared by number, so it writes one.
        Comma();
        m_out += '"';
        // The name is written without escaping, so it must be a literal that needs none.
        m_out += name;
        m_out += "\":";
        m_fresh = true;  // the value follows without a comma
        return *this;
    }
    // number(), null() and boolean() write no comma, so they are only correct directly after
    // key().
    Json& number(int64_t value)
    {
        m_out += std::to_string(value);
        m_fresh = false;
        return *this;
    }
    Json& boolean(bool value)
    {
        m_out += value ? "true" : "false";
        m_fresh = false;
        return *this;
    }
    Json& value(const std::string& text)
    {
        // Unlike str(), value() places its own comma, which makes it usable for bare strings in an
        // array such as ipAddresses.
        Comma();
        str(text);
        m_fresh = false;
        return *this;
    }
    Json& open(char bracket)
    {
        // open() writes a comma when m_fresh is clear, and close() clears it, so objects in an
        // array come out as [{...},{...}].
        Comma();
        m_out += bracket;
        m_fresh = true;
        return *this;
    }
    Json& close(char bracket)
    {
        m_out += bracket;
        m_fresh = false;
        return *this;
    }
    Json& field(const char* name, const std::string& text)
    {
        key(name);
        value(text);
        return *this;
    }
    Json& field(const char* name, int64_t n)
    {
        key(name);
        return number(n);
    }
    std::string take() { return std::move(m_out); }

private:
    void Comma()
    {
        if (!m_fresh)
            m_out += ',';
        m_fresh = false;
    }
    std::string m_out;
    bool m_fresh = true;
};

const char* AnswerName(const QuestionAnswer& q)
{
    if (!q.hasYesNo)
        return "none";
    // A question without a yes/no answer is reported as "none", whatever its answer field holds.
    // An enum value that none of the cases cover gives an empty string.
    switch (q.answer) {
    case Answer::Yes: return "yes";
    case Answer::No: return "no";
    case Answer::NotAnswered: return "not answered";
    }
    return "";
}

void SummaryFields(Json& j, const ReportSummary& s)
{
    j.field("id", s.id).field("receivedAt", s.receivedAt).field("archiveName", s.archiveName)
        .field("customerName", s.customerName).field("customerId", s.customerId).field("region", s.region)
        .field("product", s.product).field("serialNumber", s.serialNumber)
        .field("installationStart", s.installationStart).field("installationEnd", s.installationEnd)
        .field("noAnswers", s.noAnswers).field("missingMandatory", s.missingMandatory);
    j.key("duplicateOf");
    // A duplicateOf of 0 means the report is not a duplicate, and it is written as null instead of
    // 0.
    if (s.duplicateOf != 0)
        j.number(s.duplicateOf);
    else
        j.null();
    j.key("quarantined").boolean(s.quarantined);
    // quarantineReason appears only in quarantined entries, so a client must treat it as optional.
    if (s.quarantined)
        j.field("quarantineReason", s.quarantineReason);
}

void Links(Json& j, const char* name, const std::vector<ReportSummary>& reports)
{
    // Each linked report gets its API URL, /api/reports/<id>, and not the page URL.
    j.key(name).open('[');
    for (const ReportSummary& r : reports)
        j.open('{').field("id", r.id).field("receivedAt", r.receivedAt).field("url", "/api/reports/" + std::to_string(r.id))
            .close('}');
    j.close(']');
}

}  // namespace

std::string ReportListJson(const ReportQuery& query, const ReportPage& page)
{
    Json j;
    j.open('{').field("total", page.total).field("offset", query.offset).field("limit", query.limit);
    j.key("reports").open('[');
    for (const ReportSummary& s : page.items) {
        j.open('{');
        SummaryFields(j, s);
        j.close('}');
    }
    j.close(']').close('}');
    return j.take();
}

std::string ReportJson(const ReportPageData& data)
{
    const ReportDetail& r = data.detail;
    // The archive and file links point at the page routes under /reports/<id>, not at /api.
    const std::string base = "/reports/" + std::to_string(r.summary.id);
    Json j;
    j.open('{');
    SummaryFields(j, r.summary);
    j.field("archiveSize", r.archiveSize).field("archiveSha256", r.archiveSha256).field("archiveUrl", base + "/archive");
    j.key("sealed").boolean(r.sealed);
    j.key("fields").open('[');
    for (const FieldValue& f : r.fields) {
        j.open('{').field("key", f.key).field("group", f.group).field("label", f.label).field("value", f.value);
        j.key("mandatory").boolean(f.mandatory);
        j.key("filled").boolean(f.filled);
        j.close('}');
    }
    j.close(']');
    j.key("questions").open('[');
    for (const QuestionAnswer& q : r.answers)
        j.open('{').field("group", q.group).field("title", q.title).field("number", q.number)
            .field("question", q.question).field("answer", AnswerName(q)).field("rawAnswer", q.rawAnswer)
            .field("comment", q.comment).close('}');
    j.close(']');
    const Description& d = r.description;
    j.key("description");
    // A report without a description gives "description": null instead of an empty object.
    if (!d.present)
        j.null();
    else {
        j.open('{').field("version", d.version).field("collectionDate", d.collectionDate);
        j.key("ipAddresses").open('[');
        for (const std::string& address : d.ipAddresses)
            j.value(address);
        j.close(']');
        j.field("product", d.product).field("computerName", d.computerName).field("region", d.region)
            .field("subject", d.subject).field("problem", d.problem).field("text", d.raw).close('}');
    }
    Links(j, "earlier", data.earlier);
    Links(j, "later", data.later);
    j.key("files").open('[');
    // Each file's URL uses its index in r.files, so those links depend on the files keeping the
    // same order.
    for (size_t i = 0; i < r.files.size(); ++i)
        j.open('{').field("name", r.files[i].entryName).field("size", r.files[i].size)
            .field("url", base + "/files/" + std::to_string(i)).close('}');
    j.close(']').close('}');
    return j.take();
}

std::string QuarantineJson(const std::vector<QuarantineEntry>& entries)
{
    Json j;
    j.open('{').key("archives").open('[');
    for (const QuarantineEntry& e : entries)
        j.open('{').field("id", e.id).field("receivedAt", e.receivedAt).field("name", e.archiveName)
            .field("size", e.archiveSize).field("reason", e.reason)
            .field("url", "/quarantine/" + std::to_string(e.id) + "/archive").close('}');
    j.close(']').close('}');
    return j.take();
}

std::string ErrorJson(const std::string& message)
{
    Json j;
    // The message goes through field(), and so through JsonEscape, like every other text.
    j.open('{').field("error", message).close('}');
    return j.take();
}

}  // namespace inbox::web
