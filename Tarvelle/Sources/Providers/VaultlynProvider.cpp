/*
 * Passes queries and writes to the one store it holds; a query is packed as a closure that runs
 * when called, while writes reach the store at once.
 */
#include "Tarvelle/Sources/Providers/VaultlynProvider.h"

namespace tarvelle {

std::optional<VaultlynProviderProtocol::SmartSqlPublisher> VaultlynProvider::publisherForSmartSql(
    const std::string& smartSql, const std::vector<std::string>& arguments) {
    if (!store) return std::nullopt;
    std::vector<platform::foundation::JSON> bound(arguments.begin(), arguments.end());
    // Owns the store pointer and copies of the text and arguments, so it may outlive the provider
    // and run repeatedly.
    return [store = store, smartSql, bound = std::move(bound)](Completion completion) {
        store->publisher(smartSql, bound, std::move(completion));
    };
}

void VaultlynProvider::upsert(const std::vector<platform::foundation::JSON>& entries, const std::string& soup,
                              const std::string& externalIdPath) {
    if (store) store->upsertEntries(entries, soup, externalIdPath);
}

void VaultlynProvider::removeEntries(const outside::quorvanesdk::QVQuerySpec& spec, const std::string& soup) {
    if (store) store->removeEntriesByQuery(spec, soup);
}

}  // namespace tarvelle
