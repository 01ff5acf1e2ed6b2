#include "Outside/TessalineImplementation/FileCacheProvider.h"

#include "Outside/QuorvaneSDK/QVSDKLogger.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Security/AESGCM.h"
#include "Platform/Security/KeyStore.h"
#include "Platform/Security/PrivateFile.h"
#include "Platform/Security/SHA256.h"

#include <utility>

#include <sys/stat.h>

namespace outside::tessalineimplementation {

namespace {

using platform::security::AESGCM;
using platform::security::KeyStore;

constexpr const char* kKeyService = "com.quorvane.tessaline.filecache";
// Starts a file written through a cryptor.
constexpr std::string_view kCryptorMarker = "FCPC1:";

void logFailure(const std::filesystem::path& file, const std::string& what, const std::exception& reason) {
    outside::quorvanesdk::QVSDKLogger::shared("FileCacheProvider")
        ->error("The cache entry " + file.filename().string() + " " + what + ": " + reason.what());
}

// What a cryptor seals: the file name, then the data, so the name stays bound to the contents. The name is
// put before the data's pieces, not joined to them: that would hold another copy of a large entry.
std::vector<std::string_view> namedPlaintext(std::string_view name, std::span<const std::string_view> data) {
    std::vector<std::string_view> plaintext{name};
    plaintext.insert(plaintext.end(), data.begin(), data.end());
    return plaintext;
}

bool isEntryFileName(const std::string& name) {
    if (name.size() != 64) return false;
    for (char c : name) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

FileCacheProvider::FileCacheProvider(std::filesystem::path folder, std::optional<Cryptor> cryptor)
    : folder_(std::filesystem::absolute(folder)), cryptor_(std::move(cryptor)) {
    platform::foundation::removeLeftoverTemporaries(folder_);
}

FileCacheProvider::~FileCacheProvider() = default;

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

void FileCacheProvider::prepareSealing(Contents& contents, const std::string& name) {
    if (cryptor_ && cryptor_->beginSealing) {
        contents.cryptorSealing = cryptor_->beginSealing();
        return;
    }
    if (cryptor_) {
        // The marker is written before the sealed text, not joined to it.
        contents.cryptorSealed = cryptor_->encrypt(namedPlaintext(name, contents.plaintext));
        contents.plaintext.clear();
        return;
    }
    contents.key = *sealingKey(true);
    contents.nonce = AESGCM::makeNonce();
}

void FileCacheProvider::writeSealed(const Contents& contents, const std::string& name,
                                    const std::function<void(std::string_view)>& write) {
    if (contents.cryptorSealed) {
        write(kCryptorMarker);
        write(*contents.cryptorSealed);
        return;
    }
    if (contents.cryptorSealing) {
        write(kCryptorMarker);
        contents.cryptorSealing(namedPlaintext(name, contents.plaintext), write);
        return;
    }
    // The file name is bound as authenticated data, as a whole seal of the entry binds it.
    AESGCM::sealInto(contents.plaintext, contents.key, contents.nonce, name, write);
}

bool FileCacheProvider::save(const platform::foundation::Data& data, const std::string& key) {
    const std::string_view pieces[] = {data};
    return savePieces(pieces, key);
}

bool FileCacheProvider::savePieces(std::span<const std::string_view> pieces, const std::string& key) {
    const auto file = fileFor(key);
    const bool handOver = platform::dispatch::MainQueue::isMainThread();
    Contents contents;
    try {
        if (handOver) {
            // Written after this returns: from a copy, which loads answer until then.
            std::size_t size = 0;
            for (const auto piece : pieces) size += piece.size();
            platform::foundation::Data joined;
            joined.reserve(size);
            for (const auto piece : pieces) joined += piece;
            contents.held = std::make_shared<const platform::foundation::Data>(std::move(joined));
            contents.plaintext = {*contents.held};
        } else {
            // Written before this returns: from the caller's pieces.
            contents.plaintext.assign(pieces.begin(), pieces.end());
        }
        prepareSealing(contents, file.filename().string());
    } catch (const std::exception& error) {
        logFailure(file, "was not saved", error);
        return false;
    }
    auto written = std::make_shared<bool>(false);
    std::uint64_t ticket = 0;
    bool earlierFailed = false;
    try {
        // The generation and the job's place in the writer's queue are taken together, so that later
        // generations are written later.
        std::lock_guard lock(pendingMutex_);
        const auto generation = ++generations_;
        auto held = contents.held;
        ticket = writer_.post([this, key, file, contents = std::move(contents), generation, handOver, written] {
            *written = writeEntry(key, file, contents, generation, handOver);
        });
        if (handOver) pending_[key] = Pending{generation, std::move(held)};
        earlierFailed = failed_.erase(key) > 0;
    } catch (const std::exception& error) {
        logFailure(file, "was not saved", error);
        return false;
    }
    if (handOver) return !earlierFailed;
    writer_.waitFor(ticket);
    return *written && !earlierFailed;
}

bool FileCacheProvider::writeEntry(const std::string& key, const std::filesystem::path& file, const Contents& contents,
                                   std::uint64_t generation, bool handedOver) {
    {
        std::lock_guard lock(pendingMutex_);
        const auto found = pending_.find(key);
        // A later save of the key is queued behind this one: only its contents need reach the disk.
        if (found != pending_.end() && found->second.generation > generation) return true;
    }
    bool written = true;
    try {
        const auto name = file.filename().string();
        platform::security::writePrivateFileAtomically(
            file, [&](const std::function<void(std::string_view)>& write) { writeSealed(contents, name, write); });
    } catch (const std::exception& error) {
        logFailure(file, "could not be written", error);
        written = false;
    }
    const auto stamp = written ? stampOf(file) : std::nullopt;
    std::lock_guard lock(pendingMutex_);
    // Written or not, the entry is now what the disk holds.
    const auto found = pending_.find(key);
    if (found != pending_.end() && found->second.generation <= generation) pending_.erase(found);
    if (stamp) {
        known_[key] = Known{generation, *stamp};
    } else {
        known_.erase(key);
    }
    if (!written && handedOver) failed_.insert(key);
    return written;
}

std::optional<platform::foundation::Data> FileCacheProvider::load(const std::string& key) {
    {
        std::lock_guard lock(pendingMutex_);
        const auto found = pending_.find(key);
        if (found != pending_.end()) return *found->second.data;
    }
    const auto file = fileFor(key);
    const auto before = stampOf(file);
    auto opened = open(file);
    // What was read is the file `before` only when the name still holds that file.
    if (opened && before && stampOf(file) == before) noteRead(key, *before);
    return opened;
}

std::optional<platform::foundation::Data> FileCacheProvider::open(const std::filesystem::path& file) {
    try {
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

void FileCacheProvider::noteRead(const std::string& key, const FileStamp& stamp) {
    std::lock_guard lock(pendingMutex_);
    if (pending_.contains(key)) return;
    auto& known = known_[key];
    // The same file keeps its generation; another one gets a new one.
    if (known.generation == 0 || known.stamp != stamp) known = Known{++generations_, stamp};
}

std::optional<std::uint64_t> FileCacheProvider::revision(const std::string& key) {
    Known known;
    {
        std::lock_guard lock(pendingMutex_);
        if (const auto found = pending_.find(key); found != pending_.end()) return found->second.generation;
        const auto found = known_.find(key);
        if (found == known_.end()) return std::nullopt;
        known = found->second;
    }
    if (stampOf(fileFor(key)) != known.stamp) return std::nullopt;
    return known.generation;
}

std::optional<FileCacheProvider::FileStamp> FileCacheProvider::stampOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return std::nullopt;
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return FileStamp{status.st_dev, status.st_ino, status.st_size, nanoseconds(status.st_mtim),
                     nanoseconds(status.st_ctim)};
}

std::optional<platform::foundation::Data> FileCacheProvider::openWithCryptor(const std::string& sealed,
                                                                          const std::string& name) const {
    if (!sealed.starts_with(kCryptorMarker)) return std::nullopt;
    auto opened = cryptor_->decrypt(std::string_view(sealed).substr(kCryptorMarker.size()));
    if (!opened || !opened->starts_with(name)) return std::nullopt;
    return opened->substr(name.size());
}

bool FileCacheProvider::remove(const std::string& key) {
    auto removed = std::make_shared<bool>(false);
    const auto ticket = afterEarlierWrites([this, key, removed](std::uint64_t generation) {
        {
            std::lock_guard lock(pendingMutex_);
            const auto found = pending_.find(key);
            if (found != pending_.end() && found->second.generation < generation) {
                pending_.erase(found);
                *removed = true;
            }
            known_.erase(key);
        }
        std::error_code error;
        if (std::filesystem::remove(fileFor(key), error)) *removed = true;
    });
    if (!ticket) return false;
    writer_.waitFor(*ticket);
    return *removed;
}

void FileCacheProvider::clear() {
    const auto ticket = afterEarlierWrites([this](std::uint64_t generation) {
        {
            std::lock_guard lock(pendingMutex_);
            std::erase_if(pending_, [generation](const auto& entry) { return entry.second.generation < generation; });
            known_.clear();
        }
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
            std::error_code ignored;
            if (isEntryFileName(it->path().filename().string())) std::filesystem::remove(it->path(), ignored);
        }
    });
    if (ticket) writer_.waitFor(*ticket);
}

std::optional<std::uint64_t> FileCacheProvider::afterEarlierWrites(std::function<void(std::uint64_t)> change) {
    try {
        std::lock_guard lock(pendingMutex_);
        const auto generation = ++generations_;
        return writer_.post([change = std::move(change), generation] { change(generation); });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool FileCacheProvider::waitUntilWritten() {
    writer_.waitUntilIdle();
    std::lock_guard lock(pendingMutex_);
    const bool written = failed_.empty();
    failed_.clear();
    return written;
}

}  // namespace outside::tessalineimplementation
