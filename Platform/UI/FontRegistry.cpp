/*
 * Keeps a private fontconfig configuration beside a list of file paths. Registration adds a file's
 * fonts to the configuration's application set and then its path to the list; a name lookup walks
 * that set, while the file query copies the list. The three calls share one process-wide object
 * and hold its mutex for their whole run.
 */
#include "Platform/UI/FontRegistry.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>
#include <string>

namespace platform::ui {

namespace {

// The process's own font set: an empty configuration that only registerFile fills.
struct RegisteredFonts {
    std::mutex mutex;
    FcConfig* config = FcConfigCreate();
    std::vector<std::string> files;
};

RegisteredFonts& registeredFonts() {
    static RegisteredFonts* fonts = new RegisteredFonts();  // never destroyed: fonts stay for the process
    return *fonts;
}

// One object can hold several values, such as a family name in more than one language, so the
// index rises until fontconfig reports something other than a match. The strings belong to the
// pattern and must not be freed.
bool patternNames(FcPattern* pattern, const char* object, std::string_view name) {
    FcChar8* value = nullptr;
    for (int index = 0; FcPatternGetString(pattern, object, index, &value) == FcResultMatch; ++index) {
        if (name == reinterpret_cast<const char*>(value)) return true;
    }
    return false;
}

}  // namespace

bool FontRegistry::registerFile(const std::string& fontFile) {
    auto& fonts = registeredFonts();
    std::lock_guard lock(fonts.mutex);
    if (!fonts.config) return false;
    int count = 0;
    FcBlanks* blanks = nullptr;
    // Reads the first face as a test, so an unreadable file is turned away before it touches the
    // shared configuration.
    FcPattern* probe = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(fontFile.c_str()), 0, blanks, &count);
    if (!probe) return false;
    FcPatternDestroy(probe);
    if (FcConfigAppFontAddFile(fonts.config, reinterpret_cast<const FcChar8*>(fontFile.c_str())) != FcTrue) return false;
    // Compared as path text, so two spellings of one path count as two files.
    if (std::find(fonts.files.begin(), fonts.files.end(), fontFile) == fonts.files.end()) fonts.files.push_back(fontFile);
    return true;
}

std::vector<std::string> FontRegistry::registeredFiles() {
    auto& fonts = registeredFonts();
    std::lock_guard lock(fonts.mutex);
    return fonts.files;
}

bool FontRegistry::hasFont(std::string_view name) {
    auto& fonts = registeredFonts();
    std::lock_guard lock(fonts.mutex);
    if (!fonts.config) return false;
    // The set belongs to the configuration: it is not destroyed here and is read under the lock.
    // It can be null while nothing has been added.
    FcFontSet* set = FcConfigGetFonts(fonts.config, FcSetApplication);
    if (!set) return false;
    for (int index = 0; index < set->nfont; ++index) {
        if (patternNames(set->fonts[index], FC_FAMILY, name) || patternNames(set->fonts[index], FC_POSTSCRIPT_NAME, name)) {
            return true;
        }
    }
    return false;
}

}  // namespace platform::ui
