/*
 * Keeps secret items, labelled by service and account, in a single JSON file that is read afresh
 * for every call, so no decoded items stay in memory between calls. A change takes the object's
 * mutex, then the lock file, loads all items, edits the map and saves it whole. Reads take just
 * the mutex. Failures of the file helpers are turned into keyStoreUnavailable, while text that
 * does not decode is keyStoreCorrupt.
 */
#include "Platform/Security/KeyStore.h"

#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/FileReplacement.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Security/PrivateFile.h"
#include "Platform/Security/SecurityError.h"

#include <openssl/crypto.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform::security {

namespace {

using foundation::Data;
using foundation::JSON;
using Label = std::pair<std::string, std::string>;  // (service, account)
using Items = std::map<Label, Data>;

constexpr int kFormatVersion = 1;

// Overwrites a buffer that held secrets before it is released.
void wipe(std::string& text) { OPENSSL_cleanse(text.data(), text.size()); }

// The items of a key store's text; nothing when it is not one. An empty file is not one either: a key
// store is made with its first item, so an empty file is a damaged one.
std::optional<Items> decodeItems(std::string_view text) {
    auto json = foundation::parseJSON(text, true);
    if (!json || !json->is_object()) return std::nullopt;
    auto version = json->find("version");
    auto list = json->find("items");
    // A missing version fails here too, as does any number other than the one written by
    // encodeItems.
    if (version == json->end() || *version != kFormatVersion || list == json->end() || !list->is_array()) {
        return std::nullopt;
    }
    Items items;
    for (const auto& entry : *list) {
        if (!entry.is_object()) return std::nullopt;
        auto service = foundation::stringMember(entry, "service");
        auto account = foundation::stringMember(entry, "account");
        auto encoded = foundation::stringMember(entry, "data");
        // One bad entry rejects the whole text. Skipping it instead would let the next save write
        // the store back without that item.
        if (!service || !account || !encoded) return std::nullopt;
        auto data = foundation::base64Decoded(*encoded);
        if (!data) return std::nullopt;
        // If a label occurs twice, the later entry wins.
        items[{std::move(*service), std::move(*account)}] = std::move(*data);
    }
    return items;
}

std::string encodeItems(const Items& items) {
    JSON list = JSON::array();
    // The map is ordered by service and then account, so equal items give the same text whatever
    // order they were added in.
    for (const auto& [label, data] : items) {
        auto encoded = foundation::base64Encoded(data);
        list.push_back({{"service", label.first}, {"account", label.second}, {"data", std::move(encoded)}});
    }
    return JSON{{"version", kFormatVersion}, {"items", std::move(list)}}.dump();
}

// The key store's own error for a failure of its files: keyStoreUnavailable, with the system's reason.
SecurityError unavailable(const SecurityError& fileError) {
    return SecurityError(SecurityError::Code::keyStoreUnavailable, fileError.cause());
}

Items load(const std::filesystem::path& file) {
    std::optional<std::string> text;
    try {
        text = readPrivateFile(file);
    } catch (const SecurityError& error) {
        throw unavailable(error);
    }
    // No text stands for a store without items, so a first setItem can start from here. An empty
    // file is different: it does have text, which fails to decode.
    if (!text) return {};
    auto items = decodeItems(*text);
    // Wiped before the check below, so a corrupt text is overwritten as well as a good one.
    wipe(*text);
    if (!items) throw SecurityError(SecurityError::Code::keyStoreCorrupt);
    return std::move(*items);
}

void save(const std::filesystem::path& file, const Items& items) {
    // This text holds every secret in encoded form, so each way out of the function below wipes
    // it.
    std::string text = encodeItems(items);
    try {
        writePrivateFileAtomically(file, text);
    } catch (const SecurityError& error) {
        wipe(text);
        throw unavailable(error);
    } catch (...) {
        wipe(text);
        throw;
    }
    wipe(text);
}

// Dumping throws a type_error for a string that is not valid UTF-8, which makes it a test of the
// label: "\xff" fails, while an empty label passes.
bool isText(std::string_view label) {
    try {
        (void)JSON(std::string(label)).dump();
        return true;
    } catch (const JSON::type_error&) {
        return false;
    }
}

// The exclusive lock of the key store in `file`, held by changes.
PrivateFileLock lockFor(const std::filesystem::path& file) {
    auto lockFile = file;
    // Appends to the name without a separator, so KeyStore.json is locked through
    // KeyStore.json.lock beside it. Saving replaces the store's content but leaves the lock file
    // alone.
    lockFile += ".lock";
    try {
        return PrivateFileLock(lockFile);
    } catch (const SecurityError& error) {
        throw unavailable(error);
    }
}

}  // namespace

KeyStore::KeyStore(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path KeyStore::standardPath() {
    try {
        return foundation::ApplicationData::root() / "Security" / "KeyStore.json";
    } catch (const std::exception&) {
        throw SecurityError(SecurityError::Code::keyStoreUnavailable);
    }
}

KeyStore& KeyStore::standard() {
    static std::mutex mutex;
    // One store per root ever used, never freed (not even at exit, when other threads may still ask for
    // keys), so references handed out stay valid.
    static auto* stores = new std::map<std::filesystem::path, std::unique_ptr<KeyStore>>();
    // Looked up on every call because the root may differ between calls. It runs before the lock,
    // and if it throws, the map is unchanged.
    auto path = standardPath();
    std::lock_guard guard(mutex);
    // Inserts a null entry for a new path. Should making the store fail, the entry stays null and
    // the next call tries again.
    auto& store = (*stores)[path];
    if (!store) store = std::make_unique<KeyStore>(path);
    return *store;
}

// Clears leftover temporary files once per object, on first use. Callers must hold mutex_, since
// opened_ changes even in const methods. The flag is set last, so if the removal throws, the next
// call repeats it.
const std::filesystem::path& KeyStore::openedFile() const {
    if (!opened_) {
        foundation::removeLeftoverTemporaries(file_.parent_path());
        opened_ = true;
    }
    return file_;
}

void KeyStore::setItem(std::string_view data, std::string_view service, std::string_view account) {
    // Labels are checked before anything is locked or read; a bad one would otherwise surface as a
    // JSON error while saving.
    if (!isText(service) || !isText(account)) throw SecurityError(SecurityError::Code::invalidItemLabel);
    std::lock_guard guard(mutex_);
    const auto lock = lockFor(file_);
    // Loaded while the lock is held, so changes saved earlier by other holders of the lock are
    // kept when the whole file is rewritten.
    Items items = load(openedFile());
    // An existing item under the same label is replaced.
    items[{std::string(service), std::string(account)}] = Data(data);
    save(file_, items);
}

std::optional<foundation::Data> KeyStore::item(std::string_view service, std::string_view account) const {
    std::lock_guard guard(mutex_);
    Items items = load(openedFile());
    auto found = items.find({std::string(service), std::string(account)});
    if (found == items.end()) return std::nullopt;
    // The map is a local copy of the file's content, so the data can be moved out of it.
    return std::move(found->second);
}

std::vector<std::pair<std::string, foundation::Data>> KeyStore::items(std::string_view service) const {
    std::lock_guard guard(mutex_);
    std::vector<std::pair<std::string, Data>> found;
    // The accounts come out in ascending order, because the map is sorted by label.
    for (auto& [label, data] : load(openedFile())) {
        if (label.first == service) found.emplace_back(label.second, std::move(data));
    }
    return found;
}

bool KeyStore::removeItem(std::string_view service, std::string_view account) {
    std::lock_guard guard(mutex_);
    const auto lock = lockFor(file_);
    Items items = load(openedFile());
    // Nothing matched, so the file is not rewritten.
    if (items.erase({std::string(service), std::string(account)}) == 0) return false;
    save(file_, items);
    return true;
}

std::size_t KeyStore::removeAllItems(std::string_view service) {
    std::lock_guard guard(mutex_);
    const auto lock = lockFor(file_);
    Items items = load(openedFile());
    // The key of each entry is the label, whose first part is the service; the accounts do not
    // matter here.
    const std::size_t removed = std::erase_if(items, [&](const auto& entry) { return entry.first.first == service; });
    // With no match the save is skipped, so asking for an unknown service does not create a store
    // file.
    if (removed > 0) save(file_, items);
    return removed;
}

}  // namespace platform::security
