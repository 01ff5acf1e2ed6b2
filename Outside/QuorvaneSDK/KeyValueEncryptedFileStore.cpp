#include "Outside/QuorvaneSDK/KeyValueEncryptedFileStore.h"

#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Security/AESGCM.h"
#include "Platform/Security/KeyStore.h"
#include "Platform/Security/PrivateFile.h"

#include <map>
#include <utility>

namespace outside::quorvanesdk {

namespace {

using platform::foundation::ApplicationData;
using platform::security::AESGCM;
using platform::security::KeyStore;

constexpr const char* kStoreKeyService = "com.quorvane.sdk.keyvaluestore";

std::filesystem::path storesFolder() { return ApplicationData::root() / "QuorvaneSDK" / "KeyValueStores"; }

}  // namespace

struct KeyValueEncryptedFileStore::Contents {
    bool readable = true;
    std::map<std::string, std::string> entries;
};

std::shared_ptr<KeyValueEncryptedFileStore> KeyValueEncryptedFileStore::shared(std::string_view name) {
    if (name.empty()) return nullptr;
    std::filesystem::path file;
    try {
        file = storesFolder() / (ApplicationData::safeFolderName(name) + ".kvs");
    } catch (const std::exception&) {
        return nullptr;
    }
    static std::mutex registryMutex;
    static auto* registry = new std::map<std::filesystem::path, std::shared_ptr<KeyValueEncryptedFileStore>>();
    std::lock_guard lock(registryMutex);
    auto& store = (*registry)[file];
    if (!store) store.reset(new KeyValueEncryptedFileStore(std::string(name), file));
    return store;
}

KeyValueEncryptedFileStore::KeyValueEncryptedFileStore(std::string name, std::filesystem::path file)
    : name_(std::move(name)), file_(std::move(file)) {}

KeyValueEncryptedFileStore::Contents KeyValueEncryptedFileStore::load() const {
    Contents contents;
    try {
        const auto sealed = platform::security::readPrivateFile(file_);
        if (!sealed) return contents;
        contents.readable = false;
        const auto key = KeyStore::standard().item(kStoreKeyService, name_);
        if (!key) return contents;
        const auto json = platform::foundation::parseJSON(AESGCM::open(*sealed, *key, name_));
        if (!json || !json->is_object()) return contents;
        for (const auto& [entryKey, value] : json->items()) {
            if (!value.is_string()) return Contents{false, {}};
            contents.entries[entryKey] = value.get<std::string>();
        }
        contents.readable = true;
    } catch (const std::exception&) {
        return Contents{false, {}};
    }
    return contents;
}

bool KeyValueEncryptedFileStore::write(const Contents& contents) {
    try {
        auto& keyStore = KeyStore::standard();
        auto key = keyStore.item(kStoreKeyService, name_);
        if (!key) {
            key = AESGCM::makeKey();
            keyStore.setItem(*key, kStoreKeyService, name_);
        }
        const platform::foundation::JSON json(contents.entries);
        platform::security::writePrivateFileAtomically(file_, AESGCM::seal(json.dump(), *key, name_));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool KeyValueEncryptedFileStore::isEmpty() const {
    std::lock_guard lock(mutex_);
    return load().entries.empty();
}

std::optional<std::vector<std::string>> KeyValueEncryptedFileStore::allKeys() const {
    std::lock_guard lock(mutex_);
    const auto contents = load();
    if (!contents.readable) return std::nullopt;
    std::vector<std::string> keys;
    for (const auto& [key, value] : contents.entries) keys.push_back(key);
    return keys;
}

bool KeyValueEncryptedFileStore::saveValue(std::string_view value, std::string_view key) {
    std::lock_guard lock(mutex_);
    auto contents = load();
    if (!contents.readable) return false;
    contents.entries[std::string(key)] = std::string(value);
    return write(contents);
}

std::optional<std::string> KeyValueEncryptedFileStore::readValue(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto contents = load();
    const auto it = contents.entries.find(std::string(key));
    if (it == contents.entries.end()) return std::nullopt;
    return it->second;
}

bool KeyValueEncryptedFileStore::removeValue(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto contents = load();
    if (!contents.readable || contents.entries.erase(std::string(key)) == 0) return false;
    return write(contents);
}

void KeyValueEncryptedFileStore::removeAll() {
    std::lock_guard lock(mutex_);
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
    try {
        KeyStore::standard().removeItem(kStoreKeyService, name_);
    } catch (const std::exception&) {
        // The file is gone; a key left behind is simply used again by the next save.
    }
}

}  // namespace outside::quorvanesdk
