// The program's entry: it reads no command line. Its run (Platform/Program/ProgramRun.h) applies the
// allocator's settings (a few arenas, fixed mapping and trim thresholds) and the script engine's (no
// just-in-time compiler) before any thread exists, and runs the process's exit sequence as main returns.
// It makes "Tarvelle.app" the main bundle (the libraries' bundles beside it) and runs the SDK's
// application with the host's delegate.

#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Program/ProgramRun.h"
#include "Tarvelle/Sources/AppDelegate.h"
#include "Tarvelle/Sources/ApplicationClasses.h"

int main() {
    const platform::program::ProgramRun programRun;
    platform::foundation::Bundle::setMain(tarvelle::mainBundleFolder());
    tarvelle::registerLibraryBundles();
    tarvelle::registerApplicationClasses();
    return outside::quorvanesdk::QVApplication::main(outside::quorvanesdk::QVApplication::kClassName,
                                                     tarvelle::AppDelegate::kClassName);
}
