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
// Starts a file written through a cryptor.
constexpr std::string_view kCryptorMarker = "FCPC1:";
// Entries are not flushed to disk one by one: a cache entry that a system crash loses or leaves empty
// simply loads as nothing (its contents are authenticated), and a flush each write held the main thread
// at start-up, where the caches are written.
constexpr auto kCacheDurability = platform::security::Durability::deferred;

bool isEntryFileName(const std::string& name) {
    if (name.size() != 64) return false;
    for (char c : name) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

FileCacheProvider::FileCacheProvider(std::filesystem::path folder, std::optional<Cryptor> cryptor)
    : folder_(std::filesystem::absolute(folder)), cryptor_(std::move(cryptor)) {}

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
        const auto file = fileFor(key);
        const auto name = file.filename().string();
        if (cryptor_) {
            // The name and the data are sealed, and the marker and the sealed text written, as they are:
            // joining them would hold more copies of a large entry while it is written.
            const std::string_view plaintext[] = {name, data};
            const auto sealed = cryptor_->encrypt(plaintext);
            const std::string_view pieces[] = {kCryptorMarker, sealed};
            platform::security::writePrivateFileAtomically(file, pieces, kCacheDurability);
            return true;
        }
        const auto sealing = sealingKey(true);
        platform::security::writePrivateFileAtomically(file, AESGCM::seal(data, *sealing, name), kCacheDurability);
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
        const auto name = file.filename().string();
        if (cryptor_) {
            if (auto opened = openWithCryptor(*sealed, name)) return opened;
        }
        const auto sealing = sealingKey(false);
        if (!sealing) return std::nullopt;
        return AESGCM::open(*sealed, *sealing, name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<platform::foundation::Data> FileCacheProvider::openWithCryptor(const std::string& sealed,
                                                                          const std::string& name) const {
    if (!sealed.starts_with(kCryptorMarker)) return std::nullopt;
    auto opened = cryptor_->decrypt(std::string_view(sealed).substr(kCryptorMarker.size()));
    if (!opened || !opened->starts_with(name)) return std::nullopt;
    return opened->substr(name.size());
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
