// One key-value store entry read and written as JSON: the helpers behind the typed accessors of
// KeyValueStore and of the module store pair.
//
// `readJSON` gives the entry decoded as T; nothing when it is absent, not JSON or not a T. `writeJSON`
// stores `toJSONString(value)` under the key; when the value cannot be encoded it logs the failure
// message (error, the given subsystem, cache) and leaves the store as it was.
//
// Thread safety: as the store's own operations.
#pragma once

#include "Corvessa/Common/JSONStringConversionError.h"
#include "Corvessa/Common/KeyValueStore.h"
#include "Corvessa/Common/Logger.h"
#include "Corvessa/Common/ToJSONString.h"
#include "Platform/Foundation/JSON.h"

#include <optional>
#include <string>

namespace corvessa {

template <class T>
std::optional<T> readJSON(const KeyValueStore& store, const std::string& key) {
    auto text = store.value(key);
    if (!text) return std::nullopt;
    auto json = platform::foundation::parseJSON(*text);
    if (!json) return std::nullopt;
    try {
        return json->get<T>();
    } catch (const platform::foundation::JSON::exception&) {
        return std::nullopt;
    }
}

template <class T>
void writeJSON(KeyValueStore& store, const std::string& key, const T& value, Logger::Subsystem subsystem,
               const char* failureMessage) {
    std::string text;
    try {
        text = toJSONString(value);
    } catch (const JSONStringConversionError&) {
        Logger::error(failureMessage, subsystem, Logger::Category::cache);
        return;
    }
    store.setValue(text, key);
}

}  // namespace corvessa
