/*
 * Gives the SDK factories for the two delegates and finds the resource folders relative to the
 * running executable, not to the working directory.
 */
#include "Tarvelle/Sources/ApplicationClasses.h"

#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Platform/Foundation/Bundle.h"
#include "Tarvelle/Sources/AppDelegate.h"
#include "Tarvelle/Sources/ApplicationContainer.h"
#include "Tarvelle/Sources/SceneDelegate.h"

namespace tarvelle {

void registerApplicationClasses() {
    using outside::quorvanesdk::QVApplication;
    QVApplication::registerApplicationDelegateClass(
        AppDelegate::kClassName, [] { return std::make_shared<AppDelegate>(QVApplication::shared()); });
    QVApplication::registerSceneDelegateClass(
        SceneDelegate::kClassName, [] { return std::make_shared<SceneDelegate>(ApplicationContainer::shared()); });
}

// A program at /opt/demo/bin/run yields /opt/demo/bin/Tarvelle.app; whether that folder exists is
// not checked here.
std::filesystem::path mainBundleFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Tarvelle.app";
}

void registerLibraryBundles() {
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto& path = entry.path();
        // A folder Sample.bundle is registered as Sample; a plain file with that extension is
        // skipped.
        if (entry.is_directory() && path.extension() == ".bundle") {
            platform::foundation::Bundle::registerNamed(path.stem().string(), path);
        }
    }
}

}  // namespace tarvelle
