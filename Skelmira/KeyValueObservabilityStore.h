// The SDK's encrypted key-value file store, used as the observability framework's store.
//
// Thread safety: as the underlying store: any thread, also at the same time.
#pragma once

#include "Outside/Observability/ObservabilityStore.h"
#include "Outside/QuorvaneSDK/KeyValueEncryptedFileStore.h"
#include "Skelmira/Export.h"

#include <memory>

namespace skelmira {

class SKELMIRA_EXPORT KeyValueObservabilityStore : public outside::observability::ObservabilityStore {
public:
    // REQUIRES: store is not null (else throws std::invalid_argument).
    explicit KeyValueObservabilityStore(std::shared_ptr<outside::quorvanesdk::KeyValueEncryptedFileStore> store);
    KeyValueObservabilityStore(const KeyValueObservabilityStore&) = delete;
    KeyValueObservabilityStore& operator=(const KeyValueObservabilityStore&) = delete;

    bool isEmpty() const override;
    std::optional<std::vector<std::string>> keys() const override;
    // A value the store refuses to write is dropped, as the framework's interface has no way to report it.
    void setValue(const std::string& value, const std::string& key) override;
    std::optional<std::string> value(const std::string& key) const override;
    bool removeValue(const std::string& key) override;

    const std::shared_ptr<outside::quorvanesdk::KeyValueEncryptedFileStore>& store() const { return store_; }

private:
    const std::shared_ptr<outside::quorvanesdk::KeyValueEncryptedFileStore> store_;
};

}  // namespace skelmira
