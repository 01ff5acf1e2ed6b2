#include "Outside/QuorvaneSDK/KeyValueEncryptedFileStore.h"

#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Security/AESGCM.h"
#include "Platform/Security/KeyStore.h"
#include "Platform/Security/PrivateFile.h"
#include "Platform/Security/SHA256.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>

namespace outside::quorvanesdk {

namespace {

using platform::foundation::ApplicationData;
using platform::security::AESGCM;
using platform::security::KeyStore;

constexpr const char* kStoreKeyService = "com.quorvane.sdk.keyvaluestore";
// How many writes a deferral holds back at most: each holds its temporary file open.
constexpr std::size_t kMostHeldWrites = 128;

std::filesystem::path storesFolder() { return ApplicationData::root() / "QuorvaneSDK" / "KeyValueStores"; }

// Where removeAll() moves a store's values folder before it deletes it.
std::filesystem::path removedFolderOf(const std::filesystem::path& entriesFolder) {
    return entriesFolder.string() + ".removed";
}

// Whether `folder` holds a value's file: a file that is not the temporary of a write.
bool holdsValues(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator file(folder, error), end; !error && file != end; file.increment(error)) {
        if (!platform::foundation::isReplacementTemporaryName(file->path().filename().string())) return true;
    }
    // A folder that cannot be read may hold values too.
    return error && error != std::errc::no_such_file_or_directory;
}

// An entry's plaintext: the key's length in decimal, a line feed, the key, then the value.
std::string entryPlaintext(std::string_view key, std::string_view value) {
    std::string text = std::to_string(key.size()) + "\n";
    text.append(key);
    text.append(value);
    return text;
}

// The key and value of an entry's plaintext; nothing when it is not one.
std::optional<std::pair<std::string, std::string>> parseEntry(const std::string& text) {
    const auto newline = text.find('\n');
    if (newline == std::string::npos || newline == 0 || newline > 19) return std::nullopt;
    std::size_t length = 0;
    for (std::size_t index = 0; index < newline; ++index) {
        if (text[index] < '0' || text[index] > '9') return std::nullopt;
        length = length * 10 + static_cast<std::size_t>(text[index] - '0');
    }
    if (length > text.size() - newline - 1) return std::nullopt;
    return std::pair{text.substr(newline + 1, length), text.substr(newline + 1 + length)};
}

}  // namespace

// The store's index file and, when it opened, the store's key and the entries an old single-file
// store still keeps in it.
struct KeyValueEncryptedFileStore::Index {
    enum class State { missing, unreadable, open } state = State::missing;
    std::string key;
    std::map<std::string, std::string> inlineEntries;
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
    : name_(std::move(name)), file_(std::move(file)), entriesFolder_(file_.string() + ".d") {
    platform::foundation::removeLeftoverTemporaries(file_.parent_path());
    platform::foundation::removeLeftoverTemporaries(entriesFolder_);
    std::error_code ignored;
    std::filesystem::remove_all(removedFolderOf(entriesFolder_), ignored);
}

std::optional<KeyValueEncryptedFileStore::FileStamp> KeyValueEncryptedFileStore::fileStamp(
    const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                     static_cast<std::int64_t>(info.st_size),
                     static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                     static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

KeyValueEncryptedFileStore::Index KeyValueEncryptedFileStore::loadIndex() const {
    // Stamped before reading: a file replaced while it is read then fails the next comparison.
    const auto indexStamp = fileStamp(currentFile(file_));
    std::optional<FileStamp> keyStoreStamp;
    try {
        keyStoreStamp = fileStamp(KeyStore::standardPath());
    } catch (const std::exception&) {
        // Without the key store's identity nothing is kept; readIndex reports the failure.
    }
    if (openedIndex_ && indexStamp && keyStoreStamp && openedIndex_->indexFile == *indexStamp &&
        openedIndex_->keyStoreFile == *keyStoreStamp)
        return Index{Index::State::open, openedIndex_->key, {}};
    openedIndex_.reset();
    auto index = readIndex();
    if (index.state == Index::State::open && index.inlineEntries.empty() && indexStamp && keyStoreStamp)
        openedIndex_ = OpenedIndex{*indexStamp, *keyStoreStamp, index.key};
    return index;
}

KeyValueEncryptedFileStore::Index KeyValueEncryptedFileStore::readIndex() const {
    Index index;
    try {
        const auto sealed = platform::security::readPrivateFile(currentFile(file_));
        // Values without their index are a store whose index was lost: damaged, not new.
        if (!sealed) {
            if (holdsValues(entriesFolder_)) index.state = Index::State::unreadable;
            return index;
        }
        // From here an index that does not open, an empty one included, is damaged: its values stay.
        index.state = Index::State::unreadable;
        const auto key = KeyStore::standard().item(kStoreKeyService, name_);
        if (!key) return index;
        const auto json = platform::foundation::parseJSON(AESGCM::open(*sealed, *key, name_));
        if (!json || !json->is_object()) return index;
        for (const auto& [entryKey, value] : json->items()) {
            if (!value.is_string()) return Index{Index::State::unreadable, {}, {}};
            index.inlineEntries[entryKey] = value.get<std::string>();
        }
        index.key = *key;
        index.state = Index::State::open;
    } catch (const std::exception&) {
        return Index{Index::State::unreadable, {}, {}};
    }
    return index;
}

KeyValueEncryptedFileStore::Index KeyValueEncryptedFileStore::openIndex() const {
    auto index = loadIndex();
    if (index.state != Index::State::open || index.inlineEntries.empty()) return index;
    try {
        // Immediate, also while deferring: the emptied index must not reach the disk before the values
        // moved out of it.
        for (const auto& [key, value] : index.inlineEntries) writeEntry(index, value, key, false);
        writeIndex(index.key, false);
        index.inlineEntries.clear();
    } catch (const std::exception&) {
        // The index still holds the entries; reads use them and the next call moves them again.
    }
    return index;
}

KeyValueEncryptedFileStore::Index KeyValueEncryptedFileStore::createIndex() const {
    auto& keyStore = KeyStore::standard();
    auto key = keyStore.item(kStoreKeyService, name_);
    if (!key) {
        // On disk before anything sealed with it is written, deferred or not.
        key = AESGCM::makeKey();
        keyStore.setItem(*key, kStoreKeyService, name_);
    }
    // Writes held back for the values' folder belong to the index that is gone.
    heldWrites_.clear();
    // On disk before any value sealed with its key, deferred or not: a crash never leaves values without
    // their index, which would read as a damaged store.
    writeIndex(*key, false);
    return Index{Index::State::open, *key, {}};
}

void KeyValueEncryptedFileStore::writeIndex(const std::string& key, bool mayDefer) const {
    openedIndex_.reset();
    writeFile(file_, AESGCM::seal("{}", key, name_), mayDefer);
}

std::filesystem::path KeyValueEncryptedFileStore::entryFile(const Index& index, std::string_view key) const {
    std::string salted = index.key;
    salted.append(key);
    return entriesFolder_ / platform::security::SHA256::hexHash(salted);
}

void KeyValueEncryptedFileStore::writeEntry(const Index& index, std::string_view value, std::string_view key,
                                            bool mayDefer) const {
    writeFile(entryFile(index, key), AESGCM::seal(entryPlaintext(key, value), index.key, name_), mayDefer);
}

void KeyValueEncryptedFileStore::writeFile(const std::filesystem::path& file, const std::string& contents,
                                           bool mayDefer) const {
    // A write replaces the one held back for the same file once it is written itself: a write that fails
    // leaves the held one.
    if (!mayDefer || !deferring_) {
        platform::security::writePrivateFileAtomically(file, contents);
        heldWrites_.erase(file);
        return;
    }
    if (!heldWrites_.contains(file) && heldWrites_.size() >= kMostHeldWrites && !commitHeldWrites())
        heldWritesFailed_ = true;
    const std::string_view pieces[] = {contents};
    heldWrites_.insert_or_assign(file, platform::security::preparePrivateFile(file, pieces));
}

std::filesystem::path KeyValueEncryptedFileStore::currentFile(const std::filesystem::path& file) const {
    const auto held = heldWrites_.find(file);
    return held == heldWrites_.end() ? file : held->second.temporaryFile();
}

bool KeyValueEncryptedFileStore::commitHeldWrites() const {
    std::vector<platform::foundation::PreparedReplacement> files;
    for (auto& [file, held] : heldWrites_) files.push_back(std::move(held));
    heldWrites_.clear();
    std::vector<std::filesystem::path> folders;
    for (const auto& folder : removalFolders_) {
        // A folder removed since (removeAll) has no removals left to make durable.
        std::error_code error;
        if (std::filesystem::is_directory(folder, error)) folders.push_back(folder);
    }
    removalFolders_.clear();
    if (files.empty() && folders.empty()) return true;
    try {
        platform::security::commitPrivateFiles(std::move(files), folders);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<std::pair<std::string, std::string>> KeyValueEncryptedFileStore::readEntry(
    const Index& index, const std::filesystem::path& file) const {
    try {
        const auto sealed = platform::security::readPrivateFile(currentFile(file));
        if (!sealed) return std::nullopt;
        return parseEntry(AESGCM::open(*sealed, index.key, name_));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::map<std::string, std::string>> KeyValueEncryptedFileStore::allEntries() const {
    const auto index = openIndex();
    if (index.state == Index::State::unreadable) return std::nullopt;
    std::map<std::string, std::string> entries = index.inlineEntries;
    if (index.state == Index::State::missing) return entries;
    try {
        if (!std::filesystem::exists(entriesFolder_)) return entries;
        for (const auto& file : std::filesystem::directory_iterator(entriesFolder_)) {
            // Held-back writes are read under their value's file's name, below.
            if (platform::foundation::isReplacementTemporaryName(file.path().filename().string())) continue;
            if (heldWrites_.contains(file.path())) continue;
            auto entry = readEntry(index, file.path());
            if (entry && file.path() == entryFile(index, entry->first)) entries.insert(std::move(*entry));
        }
        for (const auto& [file, held] : heldWrites_) {
            if (file == file_) continue;
            auto entry = readEntry(index, file);
            if (entry && file == entryFile(index, entry->first)) entries.insert(std::move(*entry));
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return entries;
}

bool KeyValueEncryptedFileStore::isEmpty() const {
    std::lock_guard lock(mutex_);
    const auto entries = allEntries();
    return !entries || entries->empty();
}

std::optional<std::vector<std::string>> KeyValueEncryptedFileStore::allKeys() const {
    std::lock_guard lock(mutex_);
    const auto entries = allEntries();
    if (!entries) return std::nullopt;
    std::vector<std::string> keys;
    for (const auto& [key, value] : *entries) keys.push_back(key);
    return keys;
}

bool KeyValueEncryptedFileStore::saveValue(std::string_view value, std::string_view key) {
    std::lock_guard lock(mutex_);
    try {
        auto index = openIndex();
        if (index.state == Index::State::unreadable || !index.inlineEntries.empty()) return false;
        if (index.state == Index::State::missing) index = createIndex();
        writeEntry(index, value, key, true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<std::string> KeyValueEncryptedFileStore::readValue(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto index = openIndex();
    if (index.state != Index::State::open) return std::nullopt;
    if (const auto found = index.inlineEntries.find(std::string(key)); found != index.inlineEntries.end())
        return found->second;
    auto entry = readEntry(index, entryFile(index, key));
    if (!entry || entry->first != key) return std::nullopt;
    return std::move(entry->second);
}

bool KeyValueEncryptedFileStore::removeValue(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto index = openIndex();
    if (index.state != Index::State::open || !index.inlineEntries.empty()) return false;
    const auto file = entryFile(index, key);
    const auto entry = readEntry(index, file);
    if (!entry || entry->first != key) return false;
    const bool held = heldWrites_.erase(file) > 0;
    std::error_code error;
    const bool removed = std::filesystem::remove(file, error);
    if (error) return false;
    // The flush of the removed file's folder makes the removal durable: now, or with the deferred saves.
    if (removed && deferring_) removalFolders_.insert(entriesFolder_);
    if (removed && !deferring_ && platform::foundation::FileCalls::current().flushFolder(entriesFolder_) != 0)
        return false;
    return held || removed;
}

void KeyValueEncryptedFileStore::deferDurability() {
    std::lock_guard lock(mutex_);
    deferring_ = true;
}

bool KeyValueEncryptedFileStore::makeDurable() {
    std::lock_guard lock(mutex_);
    if (!deferring_) return true;
    deferring_ = false;
    const bool committed = commitHeldWrites();
    return !std::exchange(heldWritesFailed_, false) && committed;
}

void KeyValueEncryptedFileStore::removeAll() {
    std::lock_guard lock(mutex_);
    openedIndex_.reset();
    heldWrites_.clear();
    removalFolders_.clear();
    if (!removeDurably()) return;
    try {
        KeyStore::standard().removeItem(kStoreKeyService, name_);
    } catch (const std::exception&) {
        // The index is gone; a key left behind is simply used again by the next save.
    }
}

bool KeyValueEncryptedFileStore::removeDurably() const {
    auto& calls = platform::foundation::FileCalls::current();
    const auto folder = file_.parent_path();
    const auto removed = removedFolderOf(entriesFolder_);
    std::error_code ignored;
    std::filesystem::remove_all(removed, ignored);
    // The values all at once (their folder renamed away), made durable before the index goes.
    const bool valuesMoved = calls.renameFile(entriesFolder_, removed) == 0;
    if (!valuesMoved && errno != ENOENT) return false;
    if (valuesMoved && calls.flushFolder(folder) != 0) return false;
    std::error_code error;
    const bool indexRemoved = std::filesystem::remove(file_, error);
    if (error) return false;
    if (indexRemoved && calls.flushFolder(folder) != 0) return false;
    std::filesystem::remove_all(removed, ignored);
    return true;
}

}  // namespace outside::quorvanesdk
