#pragma once
// The web side's store: opened when it first can be. `inbox serve` started beside a writer
// that is still creating or migrating the store (two services started at once) answers
// "not ready" until the writer is done, then serves, without a restart. Not thread-safe
// by itself: WebApp reads its store one request at a time.
#include "Store.h"

#include <memory>
#include <string>

namespace inbox::web {

class PendingStore : public Store {
public:
    // `opened` is the store when it could already be opened, else null.
    PendingStore(std::string folder, std::unique_ptr<Store> opened);

    const std::string& Folder() const override { return m_folder; }
    ReportPage ListReports(const ReportQuery& query) override { return Open().ListReports(query); }
    std::optional<ReportDetail> GetReport(std::int64_t id) override { return Open().GetReport(id); }
    std::vector<QuarantineEntry> ListQuarantine() override { return Open().ListQuarantine(); }

    // The web side never writes.
    std::optional<std::int64_t> FindArchive(const std::string&) override { throw ReadOnly(); }
    void NoteReceivedAgain(std::int64_t) override { throw ReadOnly(); }
    std::int64_t AddReport(const NewReport&) override { throw ReadOnly(); }
    std::int64_t AddQuarantine(const ReceivedArchive&, const std::string&) override { throw ReadOnly(); }

private:
    // The open store; throws StoreNotReady (or StoreError) while it cannot be opened.
    Store& Open();
    static StoreError ReadOnly() { return StoreError("the web side only reads the store"); }

    std::string m_folder;
    std::unique_ptr<Store> m_store;
};

}  // namespace inbox::web
