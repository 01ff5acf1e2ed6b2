#include "Platform/Security/KeyStore.h"

#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Security/PrivateFile.h"
#include "Platform/Security/SecurityError.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdint>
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
constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

[[noreturn]] void fail(SecurityError::Code code) { throw SecurityError(code); }

std::string base64Encode(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            group = (group << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        }
        for (std::size_t j = 0; j < 4; ++j) {
            text.push_back(j <= n ? kBase64Alphabet[(group >> (18 - 6 * j)) & 0x3F] : '=');
        }
    }
    return text;
}

// Strict decoding: padded, standard alphabet, no whitespace. Nothing for anything else.
std::optional<Data> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    Data bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool lastGroup = i + 4 == text.size();
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const bool isPadding = lastGroup && j >= 4 - padding;
            const auto digit = isPadding ? 0 : kBase64Alphabet.find(text[i + j]);
            if (digit == std::string_view::npos) return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(digit);
        }
        const std::size_t count = lastGroup ? 3 - padding : 3;
        for (std::size_t j = 0; j < count; ++j) bytes.push_back(static_cast<char>((group >> (16 - 8 * j)) & 0xFF));
    }
    return bytes;
}

// Overwrites a buffer that held secrets before it is released.
void wipe(std::string& text) { OPENSSL_cleanse(text.data(), text.size()); }

std::optional<Items> decodeItems(std::string_view text) {
    if (text.empty()) return Items{};
    auto json = foundation::parseJSON(text, true);
    if (!json || !json->is_object()) return std::nullopt;
    auto version = json->find("version");
    auto list = json->find("items");
    if (version == json->end() || *version != kFormatVersion || list == json->end() || !list->is_array()) {
        return std::nullopt;
    }
    Items items;
    for (const auto& entry : *list) {
        if (!entry.is_object()) return std::nullopt;
        auto service = foundation::stringMember(entry, "service");
        auto account = foundation::stringMember(entry, "account");
        auto encoded = foundation::stringMember(entry, "data");
        if (!service || !account || !encoded) return std::nullopt;
        auto data = base64Decode(*encoded);
        if (!data) return std::nullopt;
        items[{std::move(*service), std::move(*account)}] = std::move(*data);
    }
    return items;
}

std::string encodeItems(const Items& items) {
    JSON list = JSON::array();
    for (const auto& [label, data] : items) {
        list.push_back({{"service", label.first}, {"account", label.second}, {"data", base64Encode(data)}});
    }
    return JSON{{"version", kFormatVersion}, {"items", std::move(list)}}.dump();
}

Items load(const std::filesystem::path& file) {
    auto text = readPrivateFile(file);
    if (!text) return {};
    auto items = decodeItems(*text);
    wipe(*text);
    if (!items) fail(SecurityError::Code::keyStoreCorrupt);
    return std::move(*items);
}

void save(const std::filesystem::path& file, const Items& items) {
    std::string text = encodeItems(items);
    try {
        writePrivateFileAtomically(file, text);
    } catch (...) {
        wipe(text);
        throw;
    }
    wipe(text);
}

bool isText(std::string_view label) {
    try {
        (void)JSON(std::string(label)).dump();
        return true;
    } catch (const JSON::type_error&) {
        return false;
    }
}

std::filesystem::path lockFileFor(const std::filesystem::path& file) {
    auto lock = file;
    lock += ".lock";
    return lock;
}

}  // namespace

KeyStore::KeyStore(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path KeyStore::standardPath() {
    try {
        return foundation::ApplicationData::root() / "Security" / "KeyStore.json";
    } catch (const std::exception&) {
        fail(SecurityError::Code::keyStoreUnavailable);
    }
}

KeyStore& KeyStore::standard() {
    static std::mutex mutex;
    // One store per root ever used, never freed, so references handed out stay valid.
    static std::map<std::filesystem::path, std::unique_ptr<KeyStore>> stores;
    auto path = standardPath();
    std::lock_guard guard(mutex);
    auto& store = stores[path];
    if (!store) store = std::make_unique<KeyStore>(path);
    return *store;
}

void KeyStore::setItem(std::string_view data, std::string_view service, std::string_view account) {
    if (!isText(service) || !isText(account)) fail(SecurityError::Code::invalidItemLabel);
    std::lock_guard guard(mutex_);
    PrivateFileLock lock(lockFileFor(file_));
    Items items = load(file_);
    items[{std::string(service), std::string(account)}] = Data(data);
    save(file_, items);
}

std::optional<foundation::Data> KeyStore::item(std::string_view service, std::string_view account) const {
    std::lock_guard guard(mutex_);
    Items items = load(file_);
    auto found = items.find({std::string(service), std::string(account)});
    if (found == items.end()) return std::nullopt;
    return std::move(found->second);
}

std::vector<std::pair<std::string, foundation::Data>> KeyStore::items(std::string_view service) const {
    std::lock_guard guard(mutex_);
    std::vector<std::pair<std::string, Data>> found;
    for (auto& [label, data] : load(file_)) {
        if (label.first == service) found.emplace_back(label.second, std::move(data));
    }
    return found;
}

bool KeyStore::removeItem(std::string_view service, std::string_view account) {
    std::lock_guard guard(mutex_);
    PrivateFileLock lock(lockFileFor(file_));
    Items items = load(file_);
    if (items.erase({std::string(service), std::string(account)}) == 0) return false;
    save(file_, items);
    return true;
}

std::size_t KeyStore::removeAllItems(std::string_view service) {
    std::lock_guard guard(mutex_);
    PrivateFileLock lock(lockFileFor(file_));
    Items items = load(file_);
    const std::size_t removed = std::erase_if(items, [&](const auto& entry) { return entry.first.first == service; });
    if (removed > 0) save(file_, items);
    return removed;
}

}  // namespace platform::security
