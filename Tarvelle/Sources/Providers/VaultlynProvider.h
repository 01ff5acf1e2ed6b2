// The store provider over one outside document store, fixed at creation: a provider made while the user
// had no store stays without one (queries answer none, writes do nothing).
//
// Thread safety: any thread (the store serialises its calls); query completions run on a global queue.
#pragma once

#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/Protocols/VaultlynProviderProtocol.h"

#include <memory>

namespace tarvelle {

class TARVELLE_EXPORT VaultlynProvider : public VaultlynProviderProtocol {
public:
    explicit VaultlynProvider(std::shared_ptr<outside::quorvanesdk::QVVaultlyn> store) : store(std::move(store)) {}

    std::optional<SmartSqlPublisher> publisherForSmartSql(const std::string& smartSql,
                                                          const std::vector<std::string>& arguments) override;
    void upsert(const std::vector<platform::foundation::JSON>& entries, const std::string& soup,
                const std::string& externalIdPath) override;
    void removeEntries(const outside::quorvanesdk::QVQuerySpec& spec, const std::string& soup) override;

    const std::shared_ptr<outside::quorvanesdk::QVVaultlyn> store;
};

}  // namespace tarvelle
