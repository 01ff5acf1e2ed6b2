/*
 * Adapts the SDK's encrypted file store to the observability framework's store interface. Each
 * operation goes straight to the wrapped store, with no cache in between.
 */
#include "Skelmira/KeyValueObservabilityStore.h"

#include <stdexcept>

namespace skelmira {

KeyValueObservabilityStore::KeyValueObservabilityStore(
    std::shared_ptr<outside::quorvanesdk::KeyValueEncryptedFileStore> store)
    : store_(std::move(store)) {
    // Tests the member, since the parameter has been moved from. As store_ is const, this one
    // check lets the other methods dereference it freely.
    if (!store_) throw std::invalid_argument("KeyValueObservabilityStore needs a store");
}

bool KeyValueObservabilityStore::isEmpty() const { return store_->isEmpty(); }

std::optional<std::vector<std::string>> KeyValueObservabilityStore::keys() const { return store_->allKeys(); }

void KeyValueObservabilityStore::setValue(const std::string& value, const std::string& key) {
    store_->saveValue(value, key);
}

std::optional<std::string> KeyValueObservabilityStore::value(const std::string& key) const {
    return store_->readValue(key);
}

bool KeyValueObservabilityStore::removeValue(const std::string& key) { return store_->removeValue(key); }

}  // namespace skelmira
