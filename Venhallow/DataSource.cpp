#include "Venhallow/DataSource.h"

#include "Platform/Foundation/JSON.h"

#include <algorithm>
#include <cctype>

namespace venhallow {

using platform::foundation::JSON;

namespace {

bool equalsIgnoringCase(const std::string& text, std::string_view word) {
    return text.size() == word.size() &&
           std::equal(text.begin(), text.end(), word.begin(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

// What a value found on the walk that is not an object decides; nothing when it is undecided.
std::optional<bool> decision(const JSON& found) {
    if (found.is_boolean()) return found.get<bool>();
    if (found.is_number_integer()) {
        // The platform's JSON reader hands out 0 and 1 as booleans too.
        if (found == 0) return false;
        if (found == 1) return true;
        return std::nullopt;
    }
    if (found.is_string()) {
        const auto& text = found.get_ref<const std::string&>();
        if (equalsIgnoringCase(text, "true")) return true;
        if (equalsIgnoringCase(text, "false")) return false;
    }
    return std::nullopt;
}

}  // namespace

std::optional<bool> DataSource::resolve(const std::vector<std::string>& keyPath, const JSON& json) {
    // A loop rather than recursion: the walk is as deep as the key path, which comes from outside.
    const JSON* object = &json;
    for (const auto& key : keyPath) {
        if (!object->is_object() || object->empty()) return std::nullopt;
        auto it = object->find(key);
        if (it == object->end()) return std::nullopt;
        if (!it->is_object()) return decision(*it);
        object = &*it;
    }
    return std::nullopt;
}

std::vector<std::string> DataSource::keyPathComponents() const {
    std::vector<std::string> components;
    std::string::size_type start = 0;
    while (true) {
        auto slash = keyPath.find('/', start);
        if (slash == std::string::npos) {
            components.push_back(keyPath.substr(start));
            return components;
        }
        components.push_back(keyPath.substr(start, slash - start));
        start = slash + 1;
    }
}

void to_json(JSON& json, const DataSource& source) {
    json = JSON::object();
    json["name"] = source.name;
    json["keyPath"] = source.keyPath;
    platform::foundation::encodeOptional(json, "value", source.value);
}

DataSource dataSourceFromJSON(const JSON& json) {
    return DataSource(json.at("name").get<std::string>(), json.at("keyPath").get<std::string>(),
                      platform::foundation::decodeOptional<bool>(json, "value"));
}

}  // namespace venhallow
