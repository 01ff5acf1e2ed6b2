// A bundle: a folder of resources, string tables and an information dictionary.
//
// Layout of a bundle folder:
//   Info.json                   the information dictionary, one JSON object ("CFBundleShortVersionString",
//                               "CFBundleVersion", ...)
//   <table>.strings.json        a string table: one JSON object whose members map keys to texts;
//                               members that are not text are ignored; the default table is "Localizable"
//   any other file              a resource, found by name and type (extension)
// A file that is missing or is not a JSON object reads as empty.
//
// Texts are looked up in the main bundle (the host's) first and in a deliverable's own bundle second
// (LabelLookup.h), so that the host can override any deliverable's text. The main bundle is the folder
// of the running executable until a host or test sets another; a deliverable's bundle is the one
// registered under its name, or "<name>.bundle" inside the main bundle.
//
// Thread safety: a Bundle is immutable apart from an internal cache guarded by a lock; all functions,
// including the static ones, may be called from any thread.
#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

class PLATFORM_FOUNDATION_EXPORT Bundle {
public:
    static constexpr std::string_view kDefaultTable = "Localizable";

    explicit Bundle(std::filesystem::path folder);
    ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    static std::shared_ptr<const Bundle> main();
    // Makes `folder` the main bundle for the rest of the process.
    static void setMain(std::filesystem::path folder);
    // The bundle registered under `name`, else "<name>.bundle" in the main bundle's folder. The folder
    // need not exist (lookups in it then find nothing). While the folder exists, the same name answers the
    // same bundle (and so its tables are read once) for the process, until setMain moves the main bundle's
    // folder; a name whose folder does not exist answers a new bundle each time.
    static std::shared_ptr<const Bundle> named(std::string_view name);
    // Registers `folder` as the bundle called `name` (a deliverable's own bundle).
    static void registerNamed(std::string name, std::filesystem::path folder);

    const std::filesystem::path& bundlePath() const { return folder_; }

    // The path of the file "<name>.<type>" ("<name>" when type is empty) in the bundle folder or its
    // `subdirectory`, when it exists. Nothing when it does not, or when name, type or subdirectory is
    // absolute, holds a ".." segment or a NUL, or (name, type) holds "/".
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type,
                                                         std::string_view subdirectory = {}) const;

    // The paths of the regular files "*.<type>" in the bundle folder itself (no subdirectory), sorted by
    // name; nothing when the folder cannot be listed.
    std::optional<std::vector<std::filesystem::path>> pathsForResources(std::string_view type) const;

    // The text for `key` in the string table `table` of this bundle; nothing when the table or the key
    // is missing.
    std::optional<std::string> localizedString(std::string_view key, std::string_view table = kDefaultTable) const;

    // The information dictionary (an empty object when there is none).
    const JSON& infoDictionary() const;
    // The member `key` of the information dictionary; nothing when it is missing.
    std::optional<JSON> objectForInfoDictionaryKey(std::string_view key) const;

private:
    const JSON& table(const std::string& fileName) const;

    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, JSON, std::less<>> tables_;  // file name -> parsed object
};

}  // namespace platform::foundation
