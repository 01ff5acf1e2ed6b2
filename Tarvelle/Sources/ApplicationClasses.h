// The program's classes by name: "AppDelegate" and "SceneDelegate", made over the shared application and
// the shared composition root, the application's main bundle ("Tarvelle.app" beside the program) and the
// libraries' bundles beside it.
//
// Thread safety: call on the main thread before the main loop starts.
#pragma once

#include "Tarvelle/Export.h"

#include <filesystem>

namespace tarvelle {

// Registers the delegate classes with the SDK's application.
TARVELLE_EXPORT void registerApplicationClasses();

// "Tarvelle.app" in the folder of the running program.
TARVELLE_EXPORT std::filesystem::path mainBundleFolder();

// Registers each library's resource bundle ("<Name>.bundle" in the folder of the running program) under
// its name, so that Bundle::named finds it while "Tarvelle.app" is the main bundle.
TARVELLE_EXPORT void registerLibraryBundles();

}  // namespace tarvelle
