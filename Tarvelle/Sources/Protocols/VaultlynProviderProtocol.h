// How the record browsing models reach the outside document store: smart queries with bound arguments,
// upserts by external id and removals by query specification.
//
// Thread safety: as the implementation states; query completions may run on any thread.
#pragma once

#include "Outside/QuorvaneSDK/QVQuerySpec.h"
#include "Outside/QuorvaneSDK/QVVaultlyn.h"
#include "Platform/Foundation/Result.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvelle {

class VaultlynProviderProtocol {
public:
    using Rows = outside::quorvanesdk::QVVaultlyn::Rows;
    using Completion = std::function<void(platform::foundation::Result<Rows>)>;
    // Runs the query once; the completion is called once with all rows or the VaultlynError.
    using SmartSqlPublisher = std::function<void(Completion)>;

    virtual ~VaultlynProviderProtocol() = default;

    // The query `smartSql` with `arguments` bound to its "?" placeholders in order; none without a store.
    // A value a query compares with is always an argument, never part of the text.
    virtual std::optional<SmartSqlPublisher> publisherForSmartSql(const std::string& smartSql,
                                                                  const std::vector<std::string>& arguments) = 0;
    // Inserts or replaces `entries` (JSON objects) in `soup` by their value at `externalIdPath`. Throws the
    // store's error; does nothing without a store.
    virtual void upsert(const std::vector<platform::foundation::JSON>& entries, const std::string& soup,
                        const std::string& externalIdPath) = 0;
    // Removes the entries of `soup` that `spec` selects. Throws the store's error; does nothing without a store.
    virtual void removeEntries(const outside::quorvanesdk::QVQuerySpec& spec, const std::string& soup) = 0;
};

}  // namespace tarvelle
