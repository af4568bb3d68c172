/*
 * Renders the report, list, quarantine and message pages and their JSON from sample data, then
 * checks the output by searching for exact fragments. The tests fix the order of the form's
 * sections, how each kind of answer and each missing field is marked, that every text from an
 * archive comes out escaped, that list links carry the search on to other pages, and that the
 * print rules hide the controls. The checks are literal substrings, so changing spacing or
 * attribute order in the renderers breaks them.
 */
#include "FakeStore.h"
#include "Json.h"
#include "Pages.h"

#include <gtest/gtest.h>

using namespace inbox;
using namespace inbox::web;
using inbox::web::test::SampleReport;

namespace {

// Overlapping hits count too, since each search resumes one character after the last hit.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Wraps a detail with empty earlier and later lists, for tests that need no device chain.
ReportPageData Data(ReportDetail detail)
{
    ReportPageData data;
    data.detail = std::move(detail);
    return data;
}

}  // namespace

TEST(Pages, ReportShowsTheFormWithAnswersMarkersAndLineBreaks)
{
    const std::string page = RenderReport(Data(SampleReport(7, "Druckerei Nord")));
    // Customer, product and installation before the question groups, in the form's order.
    const size_t customer = page.find("<h2>Customer</h2>"), product = page.find("<h2>Product</h2>"),
                 installation = page.find("<h2>Installation</h2>"), general = page.find("<h2>General</h2>"),
                 hardware = page.find("<h2>Hardware</h2>");
    ASSERT_NE(customer, std::string::npos);
    EXPECT_LT(customer, product);
    EXPECT_LT(product, installation);
    EXPECT_LT(installation, general);
    EXPECT_LT(general, hardware);
    // Question texts go with the questions, not into the details.
    EXPECT_EQ(page.find("ignored here"), std::string::npos);
    // Yes, No (marked), not answered, and the comment-only question without an answer.
    EXPECT_NE(page.find("<tr class=\"question answer-yes\" data-number=\"1\">"), std::string::npos);
    EXPECT_EQ(Count(page, "class=\"marker-no\""), 1u);
    EXPECT_NE(page.find("<td class=\"answer\">not answered</td>"), std::string::npos);
    EXPECT_NE(page.find("<tr class=\"question comment-only\" data-number=\"7\"><td class=\"question-text\">"
                        "Other remarks</td><td class=\"answer\"></td>"),
              std::string::npos);
    // CR LF in stored text comes out as <br> followed by a newline, in answer comments and field
    // values alike.
    EXPECT_NE(page.find("cable missing<br>\nordered a new one"), std::string::npos);
    EXPECT_NE(page.find("first line<br>\nsecond line"), std::string::npos);
    // The team on site as on the form: each name with its "Done" box.
    EXPECT_NE(page.find("<tr><th>Technical Team On Site</th><td><table class=\"team\">\n"
                        "<tr><td>A. Technician</td><td class=\"done\">&#10003; done</td></tr>\n"
                        "<tr><td></td><td class=\"done\"></td></tr>\n</table></td></tr>"),
              std::string::npos);
    // The team's two Name fields are folded into the team table, so no plain Name row appears. The
    // second member has an empty name and a false done flag, which gives an empty row.
    EXPECT_EQ(page.find("<th>Name</th>"), std::string::npos);
    // The empty mandatory region is marked missing.
    EXPECT_NE(page.find("<tr class=\"missing\"><th>Region</th><td><span class=\"marker-missing\">missing</span>"),
              std::string::npos);
    // Files and the archive are offered by index and id, never by a stored path.
    EXPECT_NE(page.find("href=\"/reports/7/files/0\""), std::string::npos);
    EXPECT_NE(page.find("href=\"/reports/7/archive\""), std::string::npos);
    EXPECT_EQ(page.find("extracted/1"), std::string::npos);
}

TEST(Pages, ArchiveTextIsShownAsTextEverywhere)
{
    // The hostile text mixes tags, an event handler, both kinds of quote and an ampersand. It is
    // put into every text the pages show, including the earlier-report list and the quarantine
    // entry.
    const std::string hostile = "<script>alert('x')</script><img src=x onerror=alert(1)>\"'&";
    ReportDetail r = SampleReport(9, hostile);
    r.summary.archiveName = hostile;
    r.summary.customerId = hostile;
    for (FieldValue& f : r.fields)
        f.value = hostile + "\r\n" + hostile;
    for (QuestionAnswer& q : r.answers)
        q.comment = q.question = hostile;
    r.description.problem = r.description.subject = r.description.computerName = hostile;
    r.description.ipAddresses = {hostile};
    r.files[0].entryName = hostile;
    ReportPageData data = Data(r);
    data.earlier.push_back(r.summary);

    QuarantineEntry q{3, hostile, hostile, "quarantine/3.zip", 10, hostile};
    ReportPage list;
    list.items = {r.summary};
    list.total = 1;
    ReportQuery query;
    query.customer = hostile;
    const std::string pages[] = {RenderReport(data), RenderQuarantine({q}), RenderReportList(query, list),
                                 RenderMessage(hostile, hostile)};
    for (const std::string& page : pages) {
        // Escaping turns every '<' into &lt; and every quote into an entity, so none of these raw
        // fragments can remain; the escaped script shows the text is still displayed.
        EXPECT_EQ(page.find("<script"), std::string::npos);
        EXPECT_EQ(page.find("<img"), std::string::npos);
        EXPECT_EQ(page.find("'x'"), std::string::npos);
        EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos);
    }
    const std::string json[] = {ReportJson(data), QuarantineJson({q}), ReportListJson(query, list)};
    for (const std::string& doc : json) {
        EXPECT_EQ(doc.find('<'), std::string::npos);
        EXPECT_NE(doc.find("\\u003cscript\\u003ealert('x')"), std::string::npos);
    }
}

TEST(Pages, ListKeepsTheSearchAcrossPages)
{
    // The second page of 175 matches at 50 a page.
    ReportQuery query;
    query.customer = "Smith & Co";
    query.hasNoAnswers = true;
    query.offset = 50;
    query.limit = 50;
    ReportPage page;
    page.total = 175;
    for (int i = 0; i < 50; ++i)
        page.items.push_back(SampleReport(100 - i, "Smith & Co").summary);
    const std::string html = RenderReportList(query, page);
    // Offset 50 plus one gives the first number shown, 51, and offset 50 plus 50 items gives 100.
    EXPECT_NE(html.find("175 matches, showing 51&ndash;100"), std::string::npos);
    // The newer link goes to offset 0, so it has no offset, and at the limit of 50 it has no limit
    // either. The ampersand in the customer is percent-encoded in the URL, while the separators
    // appear as &amp; in HTML.
    EXPECT_NE(html.find("href=\"/reports?customer=Smith%20%26%20Co&amp;has_no=1\">&larr; newer"), std::string::npos);
    EXPECT_NE(html.find("href=\"/reports?customer=Smith%20%26%20Co&amp;has_no=1&amp;offset=100\">older"),
              std::string::npos);
    EXPECT_NE(html.find("value=\"Smith &amp; Co\""), std::string::npos);
    EXPECT_NE(html.find("name=\"has_no\" id=\"has_no\" value=\"1\" checked"), std::string::npos);

    // With limit 20 the older link moves to offset 70, that is 50 plus the limit rather than plus
    // the 50 items shown, and carries limit=20.
    query.limit = 20;  // a page size of its own is kept too
    EXPECT_NE(RenderReportList(query, page).find("has_no=1&amp;offset=70&amp;limit=20\">older"), std::string::npos);

    query.limit = 50;
    // Offset 150 with 25 items reaches the total of 175, so there is no older page to link.
    query.offset = 150;
    page.items.resize(25);
    const std::string last = RenderReportList(query, page);
    EXPECT_EQ(last.find("older &rarr;"), std::string::npos);
}

TEST(Pages, DeviceChainAndDuplicateLinks)
{
    ReportDetail r = SampleReport(12, "Nord");
    // The duplicate link to report 10 appears although no such report is in the data.
    r.summary.duplicateOf = 10;
    ReportPageData data = Data(r);
    data.earlier = {SampleReport(4, "Nord").summary};
    data.later = {SampleReport(15, "Nord").summary};
    const std::string page = RenderReport(data);
    EXPECT_NE(page.find("The same report as <a href=\"/reports/10\">"), std::string::npos);
    EXPECT_NE(page.find("<ul class=\"earlier\">\n<li><a href=\"/reports/4\">"), std::string::npos);
    EXPECT_NE(page.find("<ul class=\"later\">\n<li><a href=\"/reports/15\">"), std::string::npos);
}

TEST(Pages, PrintRulesHideTheControlsAndKeepTheNoMarker)
{
    // Only the text after @media print is searched, so the same selectors outside it do not count.
    const std::string& css = StyleSheet();
    const size_t print = css.find("@media print");
    ASSERT_NE(print, std::string::npos);
    const std::string rules = css.substr(print);
    EXPECT_NE(rules.find("header.site, form.search, .pages, nav { display: none; }"), std::string::npos);
    EXPECT_NE(rules.find(".marker-no { color: #000; background: none; border:"), std::string::npos);
}

TEST(Pages, QuarantinedArchivesInTheListShowTheirReason)
{
    ReportQuery query;
    query.quarantinedOnly = true;
    ReportPage page;
    ReportSummary bad;
    bad.id = 8;
    // A quarantined item has no report page, so it links to the q-plus-id anchor on the quarantine
    // page, and its reason is escaped like any other text.
    bad.quarantined = true;
    bad.quarantineReason = "wrong password for the entry \"a.ini\"";
    page.items = {bad};
    page.total = 1;
    const std::string html = RenderReportList(query, page);
    EXPECT_NE(html.find("<a href=\"/quarantine#q8\">Archive 8</a>"), std::string::npos);
    EXPECT_NE(html.find("quarantined: wrong password for the entry &quot;a.ini&quot;"), std::string::npos);
    EXPECT_EQ(html.find("href=\"/reports/8\""), std::string::npos);  // no report page to go to
    EXPECT_NE(html.find("name=\"quarantined\" id=\"quarantined\" value=\"1\" checked"), std::string::npos);
}
