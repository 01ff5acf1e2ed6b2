#include "Tarvelle/Sources/ApplicationClasses.h"

#include "Outside/QuorvaneSDK/QVApplication.h"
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

std::filesystem::path mainBundleFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Tarvelle.app";
}

}  // namespace tarvelle
