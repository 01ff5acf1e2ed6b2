#include "Outside/TessalineImplementation/FileCacheProvider.h"

#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Security/AESGCM.h"
#include "Platform/Security/KeyStore.h"
#include "Platform/Security/PrivateFile.h"
#include "Platform/Security/SHA256.h"

#include <utility>

namespace outside::tessalineimplementation {

namespace {

using platform::security::AESGCM;
using platform::security::KeyStore;

constexpr const char* kKeyService = "com.quorvane.tessaline.filecache";

bool isEntryFileName(const std::string& name) {
    if (name.size() != 64) return false;
    for (char c : name) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

FileCacheProvider::FileCacheProvider(std::filesystem::path folder) : folder_(std::filesystem::absolute(folder)) {}

std::filesystem::path FileCacheProvider::defaultFolder() {
    return platform::foundation::ApplicationData::root() / "Caches" / "FileCacheProvider";
}

std::filesystem::path FileCacheProvider::fileFor(const std::string& key) const {
    return folder_ / platform::security::SHA256::hexHash(key);
}

std::optional<std::string> FileCacheProvider::sealingKey(bool create) {
    std::lock_guard lock(keyMutex_);
    if (key_) return key_;
    auto& keyStore = KeyStore::standard();
    key_ = keyStore.item(kKeyService, folder_.string());
    if (!key_ && create) {
        auto key = AESGCM::makeKey();
        keyStore.setItem(key, kKeyService, folder_.string());
        key_ = std::move(key);
    }
    return key_;
}

bool FileCacheProvider::save(const platform::foundation::Data& data, const std::string& key) {
    try {
        const auto sealing = sealingKey(true);
        const auto file = fileFor(key);
        platform::security::writePrivateFileAtomically(file, AESGCM::seal(data, *sealing, file.filename().string()));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<platform::foundation::Data> FileCacheProvider::load(const std::string& key) {
    try {
        const auto file = fileFor(key);
        const auto sealed = platform::security::readPrivateFile(file);
        if (!sealed) return std::nullopt;
        const auto sealing = sealingKey(false);
        if (!sealing) return std::nullopt;
        return AESGCM::open(*sealed, *sealing, file.filename().string());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool FileCacheProvider::remove(const std::string& key) {
    std::error_code error;
    return std::filesystem::remove(fileFor(key), error);
}

void FileCacheProvider::clear() {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (isEntryFileName(it->path().filename().string())) std::filesystem::remove(it->path(), ignored);
    }
}

}  // namespace outside::tessalineimplementation
