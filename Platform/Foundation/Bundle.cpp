#include "Platform/Foundation/Bundle.h"

#include "Platform/Foundation/JSON.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace platform::foundation {

namespace {

// A bundle found inside the main bundle's folder, and the main bundle it was last found under.
struct FoundBundle {
    std::shared_ptr<const Bundle> bundle;
    std::shared_ptr<const Bundle> under;
};

struct Registry {
    std::mutex mutex;
    std::shared_ptr<const Bundle> mainBundle;
    std::map<std::string, std::shared_ptr<const Bundle>, std::less<>> namedBundles;
    // Bundles found inside the main bundle's folder by name, kept for the process so that their tables
    // are parsed once; an entry made under an earlier main bundle is replaced when the folder it names
    // changes. A name whose folder does not exist gets a bundle of its own each time, kept by no one.
    std::map<std::string, FoundBundle, std::less<>> foundBundles;
    // What a name that cannot be a bundle's gets.
    const std::shared_ptr<const Bundle> nowhere = std::make_shared<const Bundle>(std::filesystem::path());
};

// Never destroyed: texts and images are looked up on any thread, also while the process exits.
Registry& registry() {
    static auto* shared = new Registry();
    return *shared;
}

std::filesystem::path executableFolder() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path();
    return executable.parent_path();
}

// Whether `part` may name something inside the bundle: relative, no ".." segment, no NUL.
bool staysInside(std::string_view part) {
    if (part.find('\0') != std::string_view::npos) return false;
    std::filesystem::path path{std::string(part)};
    if (path.is_absolute()) return false;
    for (const auto& segment : path) {
        if (segment == "..") return false;
    }
    return true;
}

JSON readJSONObject(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return JSON::object();
    std::ostringstream text;
    text << stream.rdbuf();
    auto value = parseJSON(text.str());
    if (!value || !value->is_object()) return JSON::object();
    return std::move(*value);
}

}  // namespace

Bundle::Bundle(std::filesystem::path folder) : folder_(std::move(folder)) {}

Bundle::~Bundle() = default;

namespace {

// REQUIRES: the registry's mutex is held.
const std::shared_ptr<const Bundle>& mainBundleLocked(Registry& shared) {
    if (!shared.mainBundle) shared.mainBundle = std::make_shared<const Bundle>(executableFolder());
    return shared.mainBundle;
}

}  // namespace

std::shared_ptr<const Bundle> Bundle::main() {
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    return mainBundleLocked(shared);
}

void Bundle::setMain(std::filesystem::path folder) {
    auto bundle = std::make_shared<const Bundle>(std::move(folder));
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.mainBundle = std::move(bundle);
}

std::shared_ptr<const Bundle> Bundle::named(std::string_view name) {
    auto& shared = registry();
    auto& foundBundles = shared.foundBundles;
    std::lock_guard lock(shared.mutex);
    if (auto it = shared.namedBundles.find(name); it != shared.namedBundles.end()) return it->second;
    const auto& main = mainBundleLocked(shared);
    auto it = foundBundles.find(name);
    // Found under the same main bundle: its folder is the same (views ask for their bundle in every body).
    if (it != foundBundles.end() && it->second.under == main) return it->second.bundle;
    if (!staysInside(name) || name.find('/') != std::string_view::npos) return shared.nowhere;
    auto folder = main->bundlePath() / (std::string(name) + ".bundle");
    if (it != foundBundles.end() && it->second.bundle->bundlePath() == folder) {
        it->second.under = main;
        return it->second.bundle;
    }
    // Names come from outside too (a server page's fallback bundle): only a folder's bundle is kept.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        if (it != foundBundles.end()) foundBundles.erase(it);
        return std::make_shared<const Bundle>(std::move(folder));
    }
    if (it == foundBundles.end()) it = foundBundles.emplace(std::string(name), FoundBundle{}).first;
    it->second = FoundBundle{std::make_shared<const Bundle>(std::move(folder)), main};
    return it->second.bundle;
}

void Bundle::registerNamed(std::string name, std::filesystem::path folder) {
    auto bundle = std::make_shared<const Bundle>(std::move(folder));
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.namedBundles[std::move(name)] = std::move(bundle);
}

std::optional<std::filesystem::path> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                             std::string_view subdirectory) const {
    if (name.empty() || folder_.empty()) return std::nullopt;
    std::string fileName(name);
    if (!type.empty()) (fileName += '.') += type;
    if (fileName.find('/') != std::string::npos || !staysInside(fileName) || !staysInside(subdirectory)) {
        return std::nullopt;
    }
    auto path = folder_ / std::string(subdirectory) / fileName;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    return path;
}

std::optional<std::vector<std::filesystem::path>> Bundle::pathsForResources(std::string_view type) const {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder_, error);
    if (folder_.empty() || error) return std::nullopt;
    const std::string extension = "." + std::string(type);
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : entries) {
        if (entry.is_regular_file(error) && entry.path().extension() == extension) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

const JSON& Bundle::table(const std::string& fileName) const {
    std::lock_guard lock(mutex_);
    auto it = tables_.find(fileName);
    if (it == tables_.end()) {
        auto value = folder_.empty() ? JSON::object() : readJSONObject(folder_ / fileName);
        it = tables_.emplace(fileName, std::move(value)).first;
    }
    // Entries are never replaced or erased, so the reference stays valid without the lock.
    return it->second;
}

std::optional<std::string> Bundle::localizedString(std::string_view key, std::string_view table) const {
    if (table.empty() || table == kDefaultTable) {
        // The default table's name needs no check; texts are asked for in every body of many views.
        static const auto* defaultFile = new std::string(std::string(kDefaultTable) + ".strings.json");
        return stringMember(this->table(*defaultFile), key);
    }
    std::string tableName(table);
    if (tableName.find('/') != std::string::npos || !staysInside(tableName)) return std::nullopt;
    return stringMember(this->table(tableName + ".strings.json"), key);
}

const JSON& Bundle::infoDictionary() const { return table("Info.json"); }

std::optional<JSON> Bundle::objectForInfoDictionaryKey(std::string_view key) const {
    const auto& info = infoDictionary();
    auto it = info.find(key);
    if (it == info.end()) return std::nullopt;
    return *it;
}

}  // namespace platform::foundation
