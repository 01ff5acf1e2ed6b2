// The fonts the application has registered, over fontconfig: a font file registered here is known by its
// family and PostScript names for the rest of the process, and lookups are exact (never a substitute).
// Only fonts registered here are known: the build machine's installed fonts are not the platform's, so a
// lookup gives the same answer on every machine.
//
// Thread safety: any thread (one lock around fontconfig).
#pragma once

#include "Platform/UI/Export.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class PLATFORM_UI_EXPORT FontRegistry {
public:
    // Registers the fonts of the file at the path `fontFile` for this process. False when the file is missing or holds no font
    // that fontconfig can read. Registering a file again adds nothing new and succeeds.
    static bool registerFile(const std::string& fontFile);
    // Whether a registered font has exactly this family or PostScript name (case and blanks count).
    static bool hasFont(std::string_view name);
    // The files registered so far, in the order of their first registration (renderers load exactly these).
    static std::vector<std::string> registeredFiles();
};

}  // namespace platform::ui
