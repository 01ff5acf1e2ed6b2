/*
 * Forwards the key-value interface to one shared encrypted file store, picked by a name built from
 * the application name and store id. The store is looked up once, at construction, and every later
 * operation goes straight to it without a lock or cache here.
 */
#include "TestSupport/Host/EncryptedFileKeyValueStore.h"

#include "Platform/Foundation/Error.h"

#include <algorithm>
#include <utility>

namespace corvessa::testing {

namespace {

// Turns a null result into an exception, so a constructed object always has a store and the other
// methods need no null check.
std::shared_ptr<outside::quorvanesdk::KeyValueEncryptedFileStore> fileStore(const std::string& name) {
    auto store = outside::quorvanesdk::KeyValueEncryptedFileStore::shared(name);
    if (!store) throw platform::foundation::GenericError("No encrypted file store named " + name);
    return store;
}

}  // namespace

EncryptedFileKeyValueStore::EncryptedFileKeyValueStore(const std::string& appName, std::string storeID)
    : storeID_(std::move(storeID)), store_(fileStore(fileStoreName(appName, storeID_))) {}

std::string EncryptedFileKeyValueStore::fileStoreName(const std::string& appName, const std::string& storeID) {
    std::string name = appName;
    // Only the application name is changed: "org/app" with store id "main" gives "org_app_main".
    std::replace(name.begin(), name.end(), '/', '_');
    return name + "_" + storeID;
}

bool EncryptedFileKeyValueStore::isEmpty() const { return store_->isEmpty(); }

std::optional<std::vector<std::string>> EncryptedFileKeyValueStore::keys() const { return store_->allKeys(); }

void EncryptedFileKeyValueStore::setValue(const std::string& value, const std::string& key) {
    store_->saveValue(value, key);
}

std::optional<std::string> EncryptedFileKeyValueStore::value(const std::string& key) const {
    return store_->readValue(key);
}

bool EncryptedFileKeyValueStore::removeValue(const std::string& key) { return store_->removeValue(key); }

void EncryptedFileKeyValueStore::removeAll() { store_->removeAll(); }

std::int64_t EncryptedFileKeyValueStore::count() const {
    // A missing key list counts as 0 here, while `keys` passes the missing value on, so only
    // `keys` tells it from an empty store.
    return static_cast<std::int64_t>(store_->allKeys().value_or(std::vector<std::string>{}).size());
}

void EncryptedFileKeyValueStore::deferDurability() { store_->deferDurability(); }

bool EncryptedFileKeyValueStore::makeDurable() { return store_->makeDurable(); }

}  // namespace corvessa::testing
