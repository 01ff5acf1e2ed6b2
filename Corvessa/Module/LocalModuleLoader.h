// A development aid: replacement code for modules, read from files of one directory. A module's file is
// named after its specifier encoded with encodeModuleSpecifier ("x/button" is "x%2Fbutton"); the file's
// UTF-8 text replaces the module's code.
//
// The directory is listed once, at creation; only names in that listing are read, so a specifier can
// never reach a file outside the directory. Overrides change the code the runtime executes, so they are
// honoured only where `overridesPermitted()` is true: in builds without NDEBUG, or after a test has
// called `permitOverridesForTesting()`. Release wiring never installs a loader.
//
// Thread safety: an immutable value; `loadModule` may be called from any thread.
#pragma once

#include "Corvessa/Export.h"

#include <optional>
#include <string>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT LocalModuleLoader {
public:
    // Lists the directory (an unlistable one gives an empty list) and logs "🗂 Local modules: " with the
    // names joined by ", " (info, module, cache).
    explicit LocalModuleLoader(std::string baseDirectory);

    const std::string& baseDirectory() const { return baseDirectory_; }
    const std::vector<std::string>& localModules() const { return localModules_; }

    // The override code for `specifier`: nothing when no listed file has its encoded name (exact, case
    // sensitive), when the file cannot be read (logs "Failed to load module from local file: " and the
    // reason, warning) or when its content is not valid UTF-8.
    std::optional<std::string> loadModule(const std::string& specifier) const;

    // Whether the module manager may apply overrides in this process.
    static bool overridesPermitted();
    // Lets tests of a release-configured build exercise overrides. Never called by the runtime.
    static void permitOverridesForTesting(bool permitted);

private:
    std::string baseDirectory_;
    std::vector<std::string> localModules_;
};

}  // namespace corvessa
