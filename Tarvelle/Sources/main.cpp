// The program's entry: it reads no command line. It applies the allocator's settings (a few arenas, fixed
// mapping and trim thresholds) and the script engine's (no just-in-time compiler) before any thread
// exists, makes "Tarvelle.app" the main bundle (the libraries' bundles beside it) and runs the SDK's
// application with the host's delegate.

#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/AllocatorSettings.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Script/EngineSettings.h"
#include "Tarvelle/Sources/AppDelegate.h"
#include "Tarvelle/Sources/ApplicationClasses.h"

int main() {
    platform::foundation::applyAllocatorSettings();
    platform::script::applyScriptEngineSettings();
    platform::dispatch::MainQueue::setMainThread();
    platform::foundation::Bundle::setMain(tarvelle::mainBundleFolder());
    tarvelle::registerLibraryBundles();
    tarvelle::registerApplicationClasses();
    return outside::quorvanesdk::QVApplication::main(outside::quorvanesdk::QVApplication::kClassName,
                                                     tarvelle::AppDelegate::kClassName);
}
