/*
 * Gives the web tests a Store whose reports live in a map keyed by id, which each test fills
 * directly before a WebApp reads it. ListReports filters and pages like a list query and records
 * the last query it was asked. The adding methods do nothing and only return 0. SampleReport
 * builds one report with a mandatory empty field, a team, answers of each kind and one extracted
 * file, and most tests then alter it.
 */
#pragma once
// A store in memory for the web side's tests: reports as the real store returns them.
#include "Store.h"

#include <map>

namespace inbox::web::test {

class FakeStore : public Store {
public:
    // The default folder is a path no test creates, so tests that never download need no files;
    // the StoreFolder tests pass a real one.
    explicit FakeStore(std::string folder = "/nonexistent") : m_folder(std::move(folder)) {}
    const std::string& Folder() const override { return m_folder; }
    ReportPage ListReports(const ReportQuery& query) override
    {
        // Newest first, the customer searched as a part of the name, paged.
        lastQuery = query;
        ReportPage page;
        // Walking the map backwards gives the highest id first, which stands in for newest first.
        for (auto it = reports.rbegin(); it != reports.rend(); ++it) {
            const ReportSummary& s = it->second.summary;
            // An empty customer search matches every report, since find of an empty string returns
            // 0.
            if (s.customerName.find(query.customer) == std::string::npos)
                continue;
            // total counts every match, while items keep only the matches whose position lies in
            // [offset, offset + limit): with offset 50, limit 50 and 175 matches, positions 50 to
            // 99 are returned and total is 175.
            if (page.total >= query.offset && page.total < query.offset + query.limit)
                page.items.push_back(s);
            ++page.total;
        }
        return page;
    }
    std::optional<ReportDetail> GetReport(std::int64_t id) override
    {
        const auto it = reports.find(id);
        if (it == reports.end())
            return std::nullopt;
        // Returns a copy, so a route cannot change the test's stored report.
        return it->second;
    }
    std::vector<QuarantineEntry> ListQuarantine() override { return quarantine; }
    // No archive is ever found again, so every received archive would count as new.
    std::optional<std::int64_t> FindArchive(const std::string&) override { return std::nullopt; }
    void NoteReceivedAgain(std::int64_t) override {}
    std::int64_t AddReport(const NewReport&) override { return 0; }
    std::int64_t AddQuarantine(const ReceivedArchive&, const std::string&) override { return 0; }

    std::map<int64_t, ReportDetail> reports;
    std::vector<QuarantineEntry> quarantine;
    ReportQuery lastQuery;

private:
    std::string m_folder;
};

// A report with every kind of value the pages show; `customer` is its customer's name.
inline ReportDetail SampleReport(int64_t id, const std::string& customer)
{
    ReportDetail r;
    r.summary.id = id;
    r.summary.receivedAt = "2026-12-01 10:00:00";
    r.summary.archiveName = "Collection_001.zip";
    r.summary.customerName = customer;
    r.summary.customerId = "C-42";
    r.summary.serialNumber = "SN-1001";
    r.summary.product = "Aldera 800";
    r.summary.region = "Europe";
    r.summary.noAnswers = 1;
    r.archivePath = "archives/Collection_001.zip";
    r.archiveSize = 2048;
    // Region is empty and has its first flag set, the case PagesTest expects to be marked missing;
    // the last flag of CustomerName follows whether the customer name is empty.
    r.fields = {
        {"CustomerName", "GroupCustomer", "Customer Name", customer, true, !customer.empty()},
        {"CustomerRegion", "GroupCustomer", "Region", "", true, false},
        {"ProductType", "GroupProduct", "Product", "Aldera 800", true, true},
        {"InstallationTeamMember1", "GroupInstallation", "Name", "A. Technician", true, true},
        {"InstallationTeamMember2", "GroupInstallation", "Name", "", false, false},
        {"InstallationTeamMember1DoneFlag", "GroupInstallation", "", "true", false, true},
        {"InstallationTeamMember2DoneFlag", "GroupInstallation", "", "false", false, true},
        {"InstallationSummary", "GroupInstallation", "Installation Summary", "first line\r\nsecond line", false, true},
        {"GeneralQ1Text", "GroupGeneral", "", "ignored here", false, true},
    };
    QuestionAnswer yes{"GroupGeneral", "General", 1, "Is the device unpacked?", true, Answer::Yes, 1, "all fine"};
    QuestionAnswer no{"GroupGeneral", "General", 2, "Is the site ready?", true, Answer::No, 2,
                      "cable missing\r\nordered a new one"};
    QuestionAnswer open{"GroupHardware", "Hardware", 1, "Is the head aligned?", true, Answer::NotAnswered, -1, ""};
    QuestionAnswer free{"GroupGeneral", "General", 7, "Other remarks", false, Answer::NotAnswered, -1, "none"};
    // The answers are not in group order: a General comment-only question comes before the
    // Hardware one, so the tests see how the pages order groups and questions.
    r.answers = {yes, no, free, open};
    r.description.present = true;
    r.description.subject = "Installation Report";
    r.description.problem = "see xml report.";
    // The stored path matches the file StoreFolder writes under extracted/1, so file 0 can be
    // downloaded in the WebApp tests.
    r.files = {{"Workstation/Data/Corvidadata.ini", "extracted/1/Workstation/Data/Corvidadata.ini", 900}};
    return r;
}

}  // namespace inbox::web::test
