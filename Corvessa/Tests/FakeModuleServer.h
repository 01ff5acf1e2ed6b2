// An in-memory module server for ScriptedHostApp: answers mapping requests
// ("https://h.example/vwr/l/<locale>/mp/<encoded specifiers>") with one module URL per known specifier
// ("/m/<locale>/<encoded specifier>") and serves those modules as single definitions. Counts requests per
// URL; a module's URL can be changed to simulate a new version.
//
// Thread safety: every member may be called from any thread.
#pragma once

#include "Corvessa/Module/ModuleDefinition.h"
#include "Corvessa/Module/SpecifierEncoding.h"
#include "Corvessa/Tests/ScriptedHostApp.h"
#include "Platform/Foundation/JSON.h"

#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace corvessa::testing {

class FakeModuleServer {
public:
    static constexpr const char* kBase = "https://h.example/";
    static constexpr const char* kMappingEndpoint = "https://h.example/vwr/l/en_US/mp/";

    // Adding a specifier again replaces its dependencies and code but keeps any version bump,
    // which is stored separately. Dependencies need not be registered themselves.
    void addModule(const std::string& specifier, std::vector<std::string> dependencies = {},
                   std::string code = "code") {
        std::lock_guard lock(mutex_);
        modules_[specifier] = {std::move(dependencies), std::move(code)};
    }
    // Serves `specifier` under another URL from now on ("/m/<locale>/v2/<encoded>").
    void bumpVersion(const std::string& specifier) {
        // Only the advertised URL changes. The served definition keeps its content, and the old
        // URL still answers.
        std::lock_guard lock(mutex_);
        bumped_.insert(specifier);
    }
    // Mapping requests answer with this status and no body while set.
    void failMappings(std::optional<int> status) {
        std::lock_guard lock(mutex_);
        mappingFailure_ = status;
    }

    ScriptedResponse respond(const platform::foundation::URLRequest& request) {
        std::lock_guard lock(mutex_);
        std::string path = request.url().percentEncodedPath();
        // Counted before routing, so failed mappings and 404 answers are included.
        ++requestCounts_[request.url().absoluteString()];
        auto mp = path.find("/mp/");
        if (path.starts_with("/vwr/l/") && mp != std::string::npos) {
            if (mappingFailure_) return {*mappingFailure_, {}, std::nullopt};
            // 7 is the length of "/vwr/l/". In "/vwr/l/en_US/mp/a,b" the next slash is at 12, so 5
            // characters are taken, and the list starts at 12 + 4 = 16.
            std::string locale = path.substr(7, path.find('/', 7) - 7);
            platform::foundation::JSON imports = platform::foundation::JSON::object();
            std::stringstream list(path.substr(mp + 4));
            for (std::string encoded; std::getline(list, encoded, ',');) {
                // The list is split while still encoded and each piece decoded afterwards, so a
                // %2C inside a specifier does not break it in two.
                auto specifier = platform::foundation::percentDecode(encoded).value_or("");
                // Unknown specifiers are left out, and the answer is still a 200, possibly with
                // empty imports.
                if (!modules_.contains(specifier)) continue;
                imports[moduleURLPath(locale, specifier)] = {specifier};
            }
            return {200, {}, platform::foundation::toJSONString({{"imports", imports}})};
        }
        if (path.starts_with("/m/")) {
            std::string locale = path.substr(3, path.find('/', 3) - 3);
            // Taking the last segment lets the plain and the "/v2/" URL reach the same module. It
            // requires slashes inside a specifier to be encoded.
            std::string encoded = path.substr(path.rfind('/') + 1);
            auto specifier = platform::foundation::percentDecode(encoded).value_or("");
            auto it = modules_.find(specifier);
            if (it == modules_.end()) return {404, {}, "<html>missing</html>"};
            // The locale is appended to the code, for example "code@en_US", so a test can tell
            // which locale's module it received.
            ModuleDefinition definition{
                specifier, "1", std::nullopt, ModuleDefinition::Format::amd, false, it->second.code + "@" + locale};
            if (!it->second.dependencies.empty()) {
                // The list has to be created before anything is pushed into it; a module without
                // dependencies leaves it untouched.
                definition.dependencies.emplace();
                for (const auto& dependency : it->second.dependencies) {
                    definition.dependencies->push_back({ModuleReference::ImportType::staticImport, dependency, "1"});
                }
            }
            return {200, {}, platform::foundation::toJSONString(platform::foundation::JSON(definition))};
        }
        return {404, {}, std::nullopt};
    }

    int requestCount(const std::string& url) const {
        std::lock_guard lock(mutex_);
        auto it = requestCounts_.find(url);
        return it == requestCounts_.end() ? 0 : it->second;
    }
    int mappingRequestCount() const {
        std::lock_guard lock(mutex_);
        int count = 0;
        // Sums over all recorded URLs containing "/mp/", whatever status they were answered with.
        for (const auto& [url, n] : requestCounts_) count += url.find("/mp/") != std::string::npos ? n : 0;
        return count;
    }
    // Gives the URL as of this call, so a test that needs the earlier address must ask before
    // bumping the version.
    std::string moduleURL(const std::string& locale, const std::string& specifier) const {
        std::lock_guard lock(mutex_);
        return std::string("https://h.example") + moduleURLPath(locale, specifier);
    }

private:
    struct Module {
        std::vector<std::string> dependencies;
        std::string code;
    };
    // Takes no lock itself: callers already hold mutex_, which is not recursive, so locking again
    // here would be an error. A bumped module yields "/m/en_US/v2/...".
    std::string moduleURLPath(const std::string& locale, const std::string& specifier) const {
        return "/m/" + locale + (bumped_.contains(specifier) ? "/v2/" : "/") + encodeModuleSpecifier(specifier);
    }

    // Guards the four members below; mutable so that the const queries can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, Module> modules_;
    std::set<std::string> bumped_;
    std::optional<int> mappingFailure_;
    std::map<std::string, int> requestCounts_;
};

}  // namespace corvessa::testing
