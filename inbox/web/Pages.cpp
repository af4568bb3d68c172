/*
 * Renders the HTML pages: the searchable report list, one report, the quarantine list and a plain
 * message page. Each page goes through the same steps in order: Begin for the head and navigation,
 * then the body, then End, all appended to one Html buffer that take() empties at the end. Markup
 * is added with raw(); every value taken from a report goes through text() or lines(), and so
 * through HtmlEscape. The report page splits the form's fields into detail sections, team rows and
 * question tables by group, and then adds the description, the device's earlier and later reports
 * and the collected files.
 */
#include "Pages.h"

#include "Escape.h"

#include <cstdio>
#include <string_view>

namespace inbox::web {
namespace {

// A page under construction: markup is added as is, texts only through text() and lines().
class Html {
public:
    Html& raw(std::string_view markup)
    {
        // raw() does no escaping, so it only takes literals, numbers and strings already escaped
        // or encoded.
        m_out.append(markup);
        return *this;
    }
    Html& text(std::string_view value)
    {
        m_out += HtmlEscape(value);
        return *this;
    }
    // A multi-line text: each line escaped, each break ("\r\n" or "\n") kept as <br>.
    Html& lines(std::string_view value)
    {
        size_t start = 0;
        while (true) {
            const size_t end = value.find('\n', start);
            // When find returns npos, substr takes the rest of the text. For example, "a\r\nb"
            // becomes a<br>\nb; a trailing "\n" leaves one empty last line, and an empty value
            // writes nothing.
            std::string_view line = value.substr(start, end == std::string_view::npos ? end : end - start);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            text(line);
            if (end == std::string_view::npos)
                break;
            raw("<br>\n");
            start = end + 1;
        }
        return *this;
    }
    Html& number(int64_t value) { return raw(std::to_string(value)); }
    std::string take() { return std::move(m_out); }

private:
    std::string m_out;
};

bool IsQuestionGroup(const std::string& group)
{
    // Fields in these four groups are left out of the details sections, because their content is
    // shown from the question answers.
    return group == "GroupGeneral" || group == "GroupHardware" || group == "GroupSoftware" ||
           group == "GroupPerformance";
}

void Begin(Html& h, std::string_view title, std::string_view current)
{
    h.raw("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>")
        .text(title)
        .raw(" - Support centre inbox</title>\n<link rel=\"stylesheet\" href=\"/style.css\">\n</head>\n<body>\n"
             "<header class=\"site\"><span class=\"brand\">Support centre inbox</span>\n<nav>");
    // current picks which navigation link gets the current class; an empty value, as RenderMessage
    // passes, marks neither.
    h.raw(current == "reports" ? "<a href=\"/reports\" class=\"current\">Reports</a>"
                               : "<a href=\"/reports\">Reports</a>");
    h.raw(current == "quarantine" ? "<a href=\"/quarantine\" class=\"current\">Quarantine</a>"
                                  : "<a href=\"/quarantine\">Quarantine</a>");
    h.raw("</nav></header>\n<main>\n");
}

void End(Html& h) { h.raw("</main>\n</body>\n</html>\n"); }

void ReportLinkTo(Html& h, int64_t id)
{
    h.raw("<a href=\"/reports/").number(id).raw("\">Report ").number(id).raw("</a>");
}

void TextInput(Html& h, std::string_view name, std::string_view label, const std::string& value,
               std::string_view type = "text")
{
    // name and type go in unescaped, so callers pass literals only. value is escaped by
    // HtmlEscape, which also turns quotes into entities inside the double-quoted attribute.
    h.raw("<label>").text(label).raw(" <input type=\"").raw(type).raw("\" name=\"").raw(name).raw("\" id=\"")
        .raw(name).raw("\" value=\"").text(value).raw("\"></label>\n");
}

void CheckBox(Html& h, std::string_view name, std::string_view label, bool checked)
{
    h.raw("<label class=\"check\"><input type=\"checkbox\" name=\"").raw(name).raw("\" id=\"").raw(name)
        .raw("\" value=\"1\"").raw(checked ? " checked" : "").raw("> ").text(label).raw("</label>\n");
}

void Notes(Html& h, const ReportSummary& row)
{
    // A quarantined row shows only its reason; the counts and duplicate marker are skipped for it.
    if (row.quarantined) {
        h.raw("<span class=\"marker-quarantine\">quarantined: ").text(row.quarantineReason).raw("</span>");
        return;
    }
    if (row.noAnswers > 0)
        h.raw("<span class=\"marker-no\">").number(row.noAnswers).raw(" No</span> ");
    if (row.missingMandatory > 0)
        h.raw("<span class=\"marker-missing\">").number(row.missingMandatory).raw(" missing</span> ");
    if (row.duplicateOf != 0)
        h.raw("<span class=\"marker-duplicate\">duplicate of ").number(row.duplicateOf).raw("</span>");
}

void FieldRow(Html& h, const FieldValue& field)
{
    const bool missing = field.mandatory && !field.filled;
    // When a field has no label, its key is shown in its place.
    h.raw(missing ? "<tr class=\"missing\"><th>" : "<tr><th>").text(field.label.empty() ? field.key : field.label)
        .raw("</th><td>");
    if (missing)
        h.raw("<span class=\"marker-missing\">missing</span> ");
    h.lines(field.value).raw("</td></tr>\n");
}

bool IsTeamDoneFlag(const std::string& key)
{
    // A key matches when it starts with InstallationTeamMember and ends with DoneFlag. The size
    // check keeps compare from starting before the beginning of a short key.
    return key.rfind("InstallationTeamMember", 0) == 0 && key.size() > 8 &&
           key.compare(key.size() - 8, 8, "DoneFlag") == 0;
}

// The team on site as the form shows it: a name and its "Done" box per row.
void TeamRows(Html& h, const std::vector<FieldValue>& fields)
{
    const auto find = [&](const std::string& key) -> const FieldValue* {
        for (const FieldValue& f : fields)
            if (f.key == key)
                return &f;
        return nullptr;
    };
    h.raw("<tr><th>Technical Team On Site</th><td><table class=\"team\">\n");
    // Only members 1 to 3 are shown. A number with no name field is skipped, even if its DoneFlag
    // field exists.
    for (int n = 1; n <= 3; ++n) {
        const std::string key = "InstallationTeamMember" + std::to_string(n);
        const FieldValue* name = find(key);
        const FieldValue* done = find(key + "DoneFlag");
        if (!name)
            continue;
        const bool missing = name->mandatory && !name->filled;
        h.raw("<tr").raw(missing ? " class=\"missing\"" : "").raw("><td>");
        if (missing)
            h.raw("<span class=\"marker-missing\">missing</span> ");
        h.text(name->value).raw("</td><td class=\"done\">");
        // "true" shows a tick, while "false" and an empty value leave the cell blank; any other
        // value is shown as text.
        if (done && done->value == "true")
            h.raw("&#10003; done");
        else if (done && !done->value.empty() && done->value != "false")
            h.text(done->value);  // whatever else the file held, shown as it is
        h.raw("</td></tr>\n");
    }
    h.raw("</table></td></tr>\n");
}

void ChainList(Html& h, const char* title, const char* cls, const std::vector<ReportSummary>& reports)
{
    h.raw("<h3>").raw(title).raw("</h3>\n");
    // An empty list still gets its heading, followed by a "none" paragraph with the list's class.
    if (reports.empty()) {
        h.raw("<p class=\"none ").raw(cls).raw("\">none</p>\n");
        return;
    }
    h.raw("<ul class=\"").raw(cls).raw("\">\n");
    for (const ReportSummary& r : reports) {
        h.raw("<li>");
        ReportLinkTo(h, r.id);
        h.raw(", received ").text(r.receivedAt);
        if (!r.installationEnd.empty())
            h.raw(", installation ended ").text(r.installationEnd);
        h.raw("</li>\n");
    }
    h.raw("</ul>\n");
}

void DescriptionSection(Html& h, const Description& d)
{
    h.raw("<section class=\"description\" id=\"description\">\n<h2>Description</h2>\n");
    if (!d.present) {
        h.raw("<p class=\"none\">The archive held no description.</p>\n</section>\n");
        return;
    }
    std::string addresses;
    for (const std::string& address : d.ipAddresses)
        addresses += (addresses.empty() ? "" : ", ") + address;
    // Rows whose value is empty are left out, so the table shows only what the description held.
    // The addresses are joined with ", " into one row.
    const std::pair<const char*, const std::string*> rows[] = {
        {"Subject", &d.subject},           {"Product", &d.product},  {"Computer name", &d.computerName},
        {"Addresses", &addresses},         {"Region", &d.region},    {"Collected", &d.collectionDate},
        {"Collector", &d.version},
    };
    h.raw("<table class=\"fields\">\n");
    for (const auto& [label, value] : rows)
        if (!value->empty())
            h.raw("<tr><th>").raw(label).raw("</th><td>").text(*value).raw("</td></tr>\n");
    h.raw("</table>\n");
    if (!d.problem.empty())
        h.raw("<div class=\"problem\" id=\"problem\">").lines(d.problem).raw("</div>\n");
    h.raw("</section>\n");
}

}  // namespace

std::string HumanSize(int64_t bytes)
{
    char buffer[32];
    // Below 1024 the value is whole bytes; above that it has one decimal, or two for GB. For
    // example, 1023 gives "1023 B" and 1536 gives "1.5 KB".
    if (bytes < 1024)
        std::snprintf(buffer, sizeof buffer, "%lld B", static_cast<long long>(bytes));
    else if (bytes < 1024 * 1024)
        std::snprintf(buffer, sizeof buffer, "%.1f KB", bytes / 1024.0);
    else if (bytes < 1024LL * 1024 * 1024)
        std::snprintf(buffer, sizeof buffer, "%.1f MB", bytes / (1024.0 * 1024));
    else
        std::snprintf(buffer, sizeof buffer, "%.2f GB", bytes / (1024.0 * 1024 * 1024));
    return buffer;
}

std::string GroupTitle(const std::string& group)
{
    // The Group prefix is removed only when something follows it, so GroupHardware becomes
    // Hardware and Group on its own stays as it is.
    return group.rfind("Group", 0) == 0 && group.size() > 5 ? group.substr(5) : group;
}

std::string ListQueryString(const ReportQuery& q, int64_t offset)
{
    std::string out;
    const auto add = [&](const char* key, const std::string& value) {
        // Empty values are left out, so a query with no filters gives an empty string. The flags
        // use "1", to match the value the check boxes send.
        if (value.empty())
            return;
        out += out.empty() ? "" : "&";
        out += key;
        out += '=';
        out += UrlEncode(value);
    };
    add("customer", q.customer);
    add("customer_id", q.customerId);
    add("serial", q.serialNumber);
    add("product", q.product);
    add("region", q.region);
    add("from", q.receivedFrom);
    add("to", q.receivedTo);
    add("has_no", q.hasNoAnswers ? "1" : "");
    add("missing", q.missingMandatory ? "1" : "");
    add("duplicates", q.duplicatesOnly ? "1" : "");
    add("quarantined", q.quarantinedOnly ? "1" : "");
    // An offset of 0 and the default limit are left out, so the first page's links match a plain
    // /reports. Values are URL-encoded, for example customer=A%26B.
    add("offset", offset > 0 ? std::to_string(offset) : "");
    add("limit", q.limit != ReportQuery().limit ? std::to_string(q.limit) : "");
    return out;
}

std::string RenderReportList(const ReportQuery& query, const ReportPage& page)
{
    Html h;
    Begin(h, "Reports", "reports");
    h.raw("<h1>Reports</h1>\n<form class=\"search\" method=\"get\" action=\"/reports\">\n<div class=\"fields\">");
    TextInput(h, "customer", "Customer", query.customer, "search");
    TextInput(h, "customer_id", "Customer ID", query.customerId);
    TextInput(h, "serial", "Serial number", query.serialNumber);
    TextInput(h, "product", "Product", query.product);
    TextInput(h, "region", "Region", query.region);
    TextInput(h, "from", "Received from", query.receivedFrom, "date");
    TextInput(h, "to", "to", query.receivedTo, "date");
    h.raw("</div>\n<div class=\"filters\">");
    CheckBox(h, "has_no", "has \"No\" answers", query.hasNoAnswers);
    CheckBox(h, "missing", "mandatory fields missing", query.missingMandatory);
    CheckBox(h, "duplicates", "duplicates", query.duplicatesOnly);
    CheckBox(h, "quarantined", "quarantined archives", query.quarantinedOnly);
    h.raw("</div>\n<button type=\"submit\" id=\"search\">Search</button> <a href=\"/reports\">clear</a>\n</form>\n");

    // The limit is kept at least 1 so the previous and next offsets always move.
    const int64_t limit = query.limit > 0 ? query.limit : 1;
    // For example, offset 20 with 10 items and a total of 35 gives "35 matches, showing 21–30". An
    // empty page has a first of 0.
    const int64_t first = page.items.empty() ? 0 : query.offset + 1;
    const int64_t last = query.offset + static_cast<int64_t>(page.items.size());
    h.raw("<p class=\"count\" id=\"count\">").number(page.total).raw(page.total == 1 ? " match" : " matches");
    if (page.total > limit || query.offset > 0)
        h.raw(", showing ").number(first).raw("&ndash;").number(last);
    h.raw("</p>\n");
    if (!page.items.empty()) {
        h.raw("<table class=\"reports\" id=\"reports\">\n<thead><tr><th>Report</th><th>Received</th><th>Customer</th>"
              "<th>Customer ID</th><th>Region</th><th>Product</th><th>Serial number</th><th>Installation end</th>"
              "<th>Notes</th></tr></thead>\n<tbody>\n");
        for (const ReportSummary& row : page.items) {
            h.raw("<tr data-id=\"").number(row.id).raw("\"><td>");
            if (row.quarantined)
                h.raw("<a href=\"/quarantine#q").number(row.id).raw("\">Archive ").number(row.id).raw("</a>");
            else
                ReportLinkTo(h, row.id);
            h.raw("</td><td>").text(row.receivedAt).raw("</td><td class=\"customer\">").text(row.customerName)
                .raw("</td><td>").text(row.customerId).raw("</td><td>").text(row.region).raw("</td><td>")
                .text(row.product).raw("</td><td>").text(row.serialNumber).raw("</td><td>").text(row.installationEnd)
                .raw("</td><td class=\"notes\">");
            Notes(h, row);
            h.raw("</td></tr>\n");
        }
        h.raw("</tbody>\n</table>\n");
    }
    if (query.offset > 0 || last < page.total) {
        h.raw("<nav class=\"pages\">");
        if (query.offset > 0)
            h.raw("<a rel=\"prev\" href=\"/reports?").text(ListQueryString(query, std::max<int64_t>(0, query.offset - limit)))
                .raw("\">&larr; newer</a> ");
        if (last < page.total)
            h.raw("<a rel=\"next\" href=\"/reports?").text(ListQueryString(query, query.offset + limit))
                .raw("\">older &rarr;</a>");
        h.raw("</nav>\n");
    }
    End(h);
    return h.take();
}

std::string RenderReport(const ReportPageData& data)
{
    const ReportDetail& r = data.detail;
    const ReportSummary& s = r.summary;
    Html h;
    Begin(h, "Report " + std::to_string(s.id) + (s.customerName.empty() ? "" : ": " + s.customerName), "reports");
    h.raw("<article class=\"report\" id=\"report\">\n<h1>Installation report ").number(s.id);
    if (!s.customerName.empty())
        h.raw(": <span id=\"title-customer\">").text(s.customerName).raw("</span>");
    h.raw("</h1>\n<p class=\"meta\">Received ").text(s.receivedAt).raw(" in <a href=\"/reports/").number(s.id)
        .raw("/archive\" id=\"archive-link\">").text(s.archiveName).raw("</a> (").text(HumanSize(r.archiveSize))
        .raw(r.sealed ? ", sealed" : "").raw(")");
    if (!r.archiveSha256.empty())
        h.raw(", SHA-256 <code>").text(r.archiveSha256).raw("</code>");
    h.raw("</p>\n");
    if (s.duplicateOf != 0) {
        h.raw("<p class=\"duplicate\" id=\"duplicate\">The same report as ");
        ReportLinkTo(h, s.duplicateOf);
        h.raw(": received a second time.</p>\n");
    }

    // Customer, product and installation, in the form's order.
    std::string open;
    for (const FieldValue& field : r.fields) {
        // Done flags are skipped here because TeamRows reads them itself.
        if (IsQuestionGroup(field.group) || IsTeamDoneFlag(field.key))
            continue;
        // A section opens each time the group changes from the previous field. The fields of a
        // group must therefore be next to each other; a group that comes back later gets a second
        // section.
        if (field.group != open) {
            if (!open.empty())
                h.raw("</table>\n</section>\n");
            open = field.group;
            h.raw("<section class=\"details\">\n<h2>").text(GroupTitle(field.group)).raw("</h2>\n<table class=\"fields\">\n");
        }
        // The whole team table is drawn at the position of member 1, and the other
        // InstallationTeamMember fields are skipped here. Team members appear only when a member 1
        // field exists.
        if (field.key == "InstallationTeamMember1")
            TeamRows(h, r.fields);
        else if (field.key.rfind("InstallationTeamMember", 0) != 0)
            FieldRow(h, field);
    }
    if (!open.empty())
        h.raw("</table>\n</section>\n");

    // The four question groups.
    open.clear();
    for (const QuestionAnswer& q : r.answers) {
        // Questions are grouped the same way, by changes of group. The heading uses the question's
        // title when there is one, and the shortened group name otherwise.
        if (q.group != open) {
            if (!open.empty())
                h.raw("</tbody>\n</table>\n</section>\n");
            open = q.group;
            h.raw("<section class=\"questions\">\n<h2>").text(q.title.empty() ? GroupTitle(q.group) : q.title)
                .raw("</h2>\n<table class=\"questions\">\n<thead><tr><th>Question</th><th>Answer</th>"
                     "<th>Comment</th></tr></thead>\n<tbody>\n");
        }
        // The row class follows the answer: comment-only when there is no yes/no, and otherwise
        // one class each for yes, no and not answered.
        const char* cls = !q.hasYesNo                      ? "comment-only"
                          : q.answer == Answer::Yes        ? "answer-yes"
                          : q.answer == Answer::No         ? "answer-no"
                                                           : "answer-none";
        // The form's question texts carry their numbers; the number stays in the markup.
        h.raw("<tr class=\"question ").raw(cls).raw("\" data-number=\"").number(q.number)
            .raw("\"><td class=\"question-text\">").lines(q.question).raw("</td><td class=\"answer\">");
        if (q.hasYesNo && q.answer == Answer::No)
            h.raw("<span class=\"marker-no\" title=\"answered No\">&#10007; No</span>");
        else if (q.hasYesNo)
            h.raw(q.answer == Answer::Yes ? "Yes" : "not answered");
        h.raw("</td><td class=\"comment\">").lines(q.comment).raw("</td></tr>\n");
    }
    if (!open.empty())
        h.raw("</tbody>\n</table>\n</section>\n");

    DescriptionSection(h, r.description);

    h.raw("<section class=\"device\" id=\"device\">\n<h2>This device's other reports</h2>\n");
    ChainList(h, "Earlier", "earlier", data.earlier);
    ChainList(h, "Later", "later", data.later);
    h.raw("</section>\n");

    h.raw("<section class=\"files\">\n<h2>Collected files</h2>\n");
    if (r.files.empty())
        h.raw("<p class=\"none\">none</p>\n");
    else {
        h.raw("<table class=\"files\" id=\"files\">\n<thead><tr><th>File</th><th>Size</th></tr></thead>\n<tbody>\n");
        for (size_t i = 0; i < r.files.size(); ++i)
            h.raw("<tr><td><a href=\"/reports/").number(s.id).raw("/files/").number(static_cast<int64_t>(i)).raw("\">")
                .text(r.files[i].entryName).raw("</a></td><td class=\"size\">").text(HumanSize(r.files[i].size))
                .raw("</td></tr>\n");
        h.raw("</tbody>\n</table>\n");
    }
    h.raw("<p>The original archive: <a href=\"/reports/").number(s.id).raw("/archive\">").text(s.archiveName)
        .raw("</a> (").text(HumanSize(r.archiveSize)).raw(")</p>\n</section>\n</article>\n");
    End(h);
    return h.take();
}

std::string RenderQuarantine(const std::vector<QuarantineEntry>& entries)
{
    Html h;
    Begin(h, "Quarantine", "quarantine");
    // The count is singular only for exactly one archive.
    h.raw("<h1>Quarantine</h1>\n<p class=\"count\" id=\"count\">").number(static_cast<int64_t>(entries.size()))
        .raw(entries.size() == 1 ? " archive" : " archives")
        .raw(" could not be taken in; each is kept unchanged in the store.</p>\n");
    if (!entries.empty()) {
        h.raw("<table class=\"quarantine\" id=\"quarantine\">\n<thead><tr><th>#</th><th>Received</th><th>Archive</th>"
              "<th>Size</th><th>Reason</th></tr></thead>\n<tbody>\n");
        for (const QuarantineEntry& e : entries)
            h.raw("<tr id=\"q").number(e.id).raw("\"><td>").number(e.id).raw("</td><td>").text(e.receivedAt)
                .raw("</td><td><a href=\"/quarantine/").number(e.id).raw("/archive\">").text(e.archiveName)
                .raw("</a></td><td class=\"size\">").text(HumanSize(e.archiveSize)).raw("</td><td class=\"reason\">")
                .lines(e.reason).raw("</td></tr>\n");
        h.raw("</tbody>\n</table>\n");
    }
    End(h);
    return h.take();
}

std::string RenderMessage(const std::string& title, const std::string& message)
{
    Html h;
    // An empty current marks no navigation link, because this page belongs to neither section.
    Begin(h, title, "");
    h.raw("<h1>").text(title).raw("</h1>\n<p>").text(message).raw("</p>\n");
    End(h);
    return h.take();
}

}  // namespace inbox::web
