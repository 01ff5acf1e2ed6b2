/*
 * Runs the priming services against a local server: the constructor starts the server, signs a
 * user in and builds the assembly over both. A test then calls boot() so that the worker offers
 * its priming service, and sync() with a primer from makePrimer(). Downloading, booting and
 * syncing all wait by draining the main queue on the calling thread, while setRecordSet() blocks
 * on a future instead. The signed-in user and the server trust are process-wide state, undone on
 * destruction and when construction fails.
 */
#include "TestSupport/Priming/PrimingStack.h"

#include "Corvessa/BootManager/BootstrapManager.h"
#include "Corvessa/Worker/WorkerEnvironment.h"
#include "Dastrel/Sources/SqliteStore/SQLiteConnection.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Platform/Dispatch/DispatchSemaphore.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URLRequest.h"
#include "Tessaline/NetRequest.h"
#include "Tessaline/Network.h"
#include "TestSupport/MainQueueWait.h"
#include "TestSupport/PlatformServer/ServerSignIn.h"
#include "TestSupport/PlatformServer/WebRuntimeApp.h"
#include "TestSupport/Worker/WorkerFixture.h"

#include <future>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

using outside::quorvanesdk::QVUserAccountManager;
using platform::foundation::ErrorPtr;
using Clock = std::chrono::steady_clock;

// Drains the main queue (boot completions run there) until `done` holds; throws after the timeout.
void drainUntil(const std::function<bool()>& done, const std::string& what) {
    drainMainUntil(done, PrimingStack::kTimeout, what);
}

// Drains the main queue until the sync has ended, sleeping until a block is posted or the sync ends: a
// sync takes seconds, and a thread that polled would wake thousands of times a second on the cores the
// sync itself runs on.
void drainUntilEnded(PrimingAssembly::SyncEnd& end) {
    using platform::dispatch::MainQueue;
    // Fixed once, so wake-ups that do not end the sync cannot stretch the total wait.
    const auto deadline = Clock::now() + PrimingStack::kTimeout;
    // Both handlers share ownership of the semaphore, so a signal still running on another thread
    // as this function returns touches a live object.
    const auto woken = std::make_shared<platform::dispatch::DispatchSemaphore>(0);
    // Installed before the first drain. The semaphore keeps count, so a block posted between a
    // drain and the wait below makes that wait return at once instead of being slept through.
    MainQueue::setWakeUpHandler([woken] { woken->signal(); });
    end.setWakeUp([woken] { woken->signal(); });
    // A scope guard rather than an owner: its deleter frees nothing and only clears the two
    // handlers, on the normal return and on the timeout throw alike.
    const std::unique_ptr<PrimingAssembly::SyncEnd, void (*)(PrimingAssembly::SyncEnd*)> stopWaking(
        &end, [](PrimingAssembly::SyncEnd* ending) {
            MainQueue::setWakeUpHandler(nullptr);
            ending->setWakeUp(nullptr);
        });
    while (!end.ended()) {
        // Blocks that just ran may have ended the sync or posted more work, so both are looked at
        // again before sleeping.
        if (MainQueue::drain() > 0) continue;
        const auto left = std::chrono::duration_cast<platform::dispatch::Duration>(deadline - Clock::now());
        const bool timedOut =
            left.count() <= 0 || woken->wait(left) == platform::dispatch::DispatchWaitResult::timedOut;
        // The end may arrive just as the wait runs out, and that still counts as success.
        if (timedOut && !end.ended()) throw std::runtime_error("sync: no answer in time");
    }
}

// T cannot be deduced from the callable, so each caller names the type its completion delivers.
template <class T, class Start>
T awaitOnMain(Start start, const std::string& what) {
    return testsupport::awaitOnMain(futureOf<T>(std::move(start)), PrimingStack::kTimeout, what);
}

}  // namespace

PrimingStack::PrimingStack(const std::string& rootPrefix) : root_(rootPrefix) {
    server_.keepConnectionsAlive();
    server_.start();
    serveWebRuntimeApp(server_, WorkerFixture::load().app());
    auto user = signInToServer(server_, QVUserAccountManager::shared(), "token", "005Q", "00DQ");
    // The destructor does not run when the constructor throws, so the sign-in and the trust are
    // undone here; the server and the data root are members and clean up themselves.
    try {
        assembly_ = std::make_unique<PrimingAssembly>(root_.path(), user,
                                                      [](auto) { return platform::foundation::Data(32, '\x2B'); });
    } catch (...) {
        QVUserAccountManager::shared().setCurrentUser(nullptr);
        clearServerTrust();
        throw;
    }
}

// The assembly goes first because it needs its user signed in while it lives. The server and then
// the data root follow as members, in reverse order of declaration.
PrimingStack::~PrimingStack() {
    assembly_.reset();
    QVUserAccountManager::shared().setCurrentUser(nullptr);
    clearServerTrust();
}

void PrimingStack::setRecordSet(const std::map<std::string, long>& counts, long pageSize) {
    platform::foundation::URLRequest request(*platform::foundation::URL::fromString(server_.url("/test/priming/records")));
    request.setHTTPMethod("PUT");
    // With counts {"Account": 3} and a page size of 2, the body holds "types" as {"Account": 3}
    // and "pageSize" as 2.
    request.setHTTPBody(platform::foundation::JSON{{"types", counts}, {"pageSize", pageSize}}.dump());
    request.setValue("application/json", "Content-Type");
    std::promise<bool> done;
    assembly_->platformAPI()->network()->sendRequest(tessaline::NetRequest(request),
                                         [&done](auto data, auto error, auto) { done.set_value(data && !error); });
    auto answer = done.get_future();
    // get() is reached only when the answer is ready, and yields true only for a response with
    // data and no error.
    if (answer.wait_for(kTimeout) != std::future_status::ready || !answer.get())
        throw std::runtime_error("the record set was not taken");
}

void PrimingStack::boot() {
    const auto& bootManager = manager()->bootstrapper()->containerManager();
    using Downloaded = platform::foundation::Result<bool>;
    auto downloaded = awaitOnMain<Downloaded>([&](auto done) { bootManager->downloadApp(nullptr, done); }, "download");
    if (downloaded.isFailure()) throw std::runtime_error(downloaded.error()->description());
    // A null error means the boot succeeded.
    if (auto error = awaitOnMain<ErrorPtr>([&](auto done) { bootManager->bootstrapWorkerEnvironments(nullptr, done); },
                                           "worker boot"))
        throw std::runtime_error(error->description());
    const auto environment = manager()->bootstrapper()->workerEnvironment();
    // The end of the bootstrap alone is not taken as readiness: the priming service has to be
    // there before a primer can use the worker.
    drainUntil([&] { return environment->primingService() != nullptr; }, "worker ready");
}

std::shared_ptr<quintarel::QuintarelPrimer> PrimingStack::makePrimer() {
    return assembly_->makePrimer();
}

void PrimingStack::sync(quintarel::QuintarelPrimer& primer) {
    // This local variable keeps the listener alive through the wait.
    const auto end = PrimingAssembly::startSync(primer);
    drainUntilEnded(*end);
}

std::filesystem::path PrimingStack::storeFile() const {
    return assembly_->recordsFolder() / dastrel::SQLiteConnection::kDatabaseFileName;
}

std::string PrimingStack::storeKey() { return std::string(32, '\x2B'); }

}  // namespace testsupport
