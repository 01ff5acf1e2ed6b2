// The program's entry: it reads no command line. It limits the allocator's arenas before any thread
// exists, makes "Tarvelle.app" the main bundle (the libraries' bundles beside it) and runs the SDK's
// application with the host's delegate.

#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Bundle.h"
#include "Tarvelle/Sources/AppDelegate.h"
#include "Tarvelle/Sources/ApplicationClasses.h"

#include <malloc.h>

namespace {

// The same arena limit as the host runner's: a few arenas keep the resident size of many threads low.
constexpr int kArenaLimit = 2;

}  // namespace

int main() {
    mallopt(M_ARENA_MAX, kArenaLimit);
    platform::dispatch::MainQueue::setMainThread();
    platform::foundation::Bundle::setMain(tarvelle::mainBundleFolder());
    tarvelle::registerLibraryBundles();
    tarvelle::registerApplicationClasses();
    return outside::quorvanesdk::QVApplication::main(outside::quorvanesdk::QVApplication::kClassName,
                                                     tarvelle::AppDelegate::kClassName);
}
