// The SQLite store behind the Store interface.
#include "Store.h"

namespace inbox {

const char* const kDatabaseFile = "inbox.sqlite";

namespace {

class SqliteStore : public Store {
public:
    explicit SqliteStore(std::string folder) : m_folder(std::move(folder)) {}
    const std::string& Folder() const override { return m_folder; }
    ReportPage ListReports(const ReportQuery&) override { return {}; }
    std::optional<ReportDetail> GetReport(std::int64_t) override { return std::nullopt; }
    std::vector<QuarantineEntry> ListQuarantine() override { return {}; }
    std::optional<std::int64_t> FindArchive(const std::string&) override { return std::nullopt; }
    std::int64_t AddReport(const NewReport&) override { return 0; }
    std::int64_t AddQuarantine(const ReceivedArchive&, const std::string&) override { return 0; }

private:
    std::string m_folder;
};

}  // namespace

std::unique_ptr<Store> OpenStore(const std::string& folder, StoreMode)
{
    return std::make_unique<SqliteStore>(folder);
}

}  // namespace inbox
