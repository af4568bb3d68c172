#include "PendingStore.h"

namespace inbox::web {

PendingStore::PendingStore(std::string folder, std::unique_ptr<Store> opened)
    : m_folder(std::move(folder)), m_store(std::move(opened))
{
}

Store& PendingStore::Open()
{
    // Tried again on each request until it opens: a request is rare next to what an open costs.
    if (!m_store)
        m_store = OpenStore(m_folder, StoreMode::ReadOnly);
    return *m_store;
}

}  // namespace inbox::web
