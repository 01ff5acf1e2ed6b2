/*
 * Lists a directory once and later reads replacement module code from the files in that list.
 * loadModule reads the file again on each call, so edits to a listed file are picked up, while a
 * file added later needs a new loader. It does not check overridesPermitted itself; the caller
 * must.
 */
#include "Corvessa/Module/LocalModuleLoader.h"

#include "Corvessa/Common/Logger.h"
#include "Corvessa/Module/SpecifierEncoding.h"
#include "Platform/Foundation/UTF8.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace corvessa {

namespace {

#ifdef NDEBUG
constexpr bool kOverridesInThisBuild = false;
#else
constexpr bool kOverridesInThisBuild = true;
#endif

std::atomic<bool> overridesPermittedForTesting{false};

void logCache(const std::string& message, bool warning) {
    if (warning) {
        Logger::warning(message, Logger::Subsystem::module, Logger::Category::cache);
    } else {
        Logger::info(message, Logger::Subsystem::module, Logger::Category::cache);
    }
}

}  // namespace

LocalModuleLoader::LocalModuleLoader(std::string baseDirectory) : baseDirectory_(std::move(baseDirectory)) {
    std::error_code error;
    // The error_code forms end the loop on a failure instead of throwing, and the names gathered
    // so far are kept.
    for (std::filesystem::directory_iterator it(baseDirectory_, error), end; !error && it != end; it.increment(error)) {
        localModules_.push_back(it->path().filename().string());
    }
    std::string names;
    for (const auto& name : localModules_) names += (names.empty() ? "" : ", ") + name;
    logCache("\U0001F5C2 Local modules: " + names, false);
}

std::optional<std::string> LocalModuleLoader::loadModule(const std::string& specifier) const {
    std::string name = encodeModuleSpecifier(specifier);
    // "x/button" is looked up as "x%2Fbutton", a plain file name. Names like ".." cannot match,
    // because directory iteration skips them.
    if (std::find(localModules_.begin(), localModules_.end(), name) == localModules_.end()) return std::nullopt;
    std::filesystem::path path = std::filesystem::path(baseDirectory_) / name;
    std::error_code error;
    // The listing also holds subdirectories, which are turned away here.
    if (!std::filesystem::is_regular_file(path, error)) {
        logCache("Failed to load module from local file: " + (error ? error.message() : "not a regular file"), true);
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    // An empty file sets the fail bit on `content`, not on `file`, so it is not mistaken for a
    // read error below.
    if (file) content << file.rdbuf();
    if (!file || file.bad()) {
        logCache(std::string("Failed to load module from local file: ") + std::strerror(errno), true);
        return std::nullopt;
    }
    std::string text = content.str();
    if (!platform::foundation::isValidUTF8(text)) return std::nullopt;
    return text;
}

// Without NDEBUG the constant alone decides, so permitOverridesForTesting(false) cannot switch
// overrides off there.
bool LocalModuleLoader::overridesPermitted() { return kOverridesInThisBuild || overridesPermittedForTesting.load(); }

void LocalModuleLoader::permitOverridesForTesting(bool permitted) { overridesPermittedForTesting.store(permitted); }

}  // namespace corvessa
