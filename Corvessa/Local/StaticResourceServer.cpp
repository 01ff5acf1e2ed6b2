/*
 * Runs an embedded HTTPS server on its own thread and answers its requests by asking a provider
 * and blocking until the answer comes. start() replaces the current Instance with a new one, and
 * stopInstance() wakes the waiting requests and joins the thread. handle() checks a request before
 * waitForResource() calls the provider. Three kinds of lock divide the work: lifecycleMutex_ puts
 * starts and stops in turn, mutex_ guards the provider and instance pointers, and the mutex in
 * ServingState guards the stop flag and the answers of one instance's requests.
 */
#include "Corvessa/Local/StaticResourceServer.h"

#include "Corvessa/Common/Logger.h"
#include "Corvessa/Local/StaticResourceServerError.h"
#include "Corvessa/Local/StaticResourceTarget.h"
#include "Platform/Dispatch/OnceCallback.h"
#include "Platform/Foundation/UUID.h"

#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <sys/socket.h>

#include <condition_variable>
#include <thread>
#include <utility>

namespace corvessa {

using platform::foundation::makeError;
using platform::foundation::Result;
using platform::foundation::URL;

namespace {

// How long start() waits for the new instance to listen, and how long an idle kept-alive connection
// may delay a stop.
constexpr std::chrono::seconds kListenWait{10};
constexpr time_t kKeepAliveSeconds = 1;

using ServerKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using ServerCertificate = std::unique_ptr<X509, decltype(&X509_free)>;

struct ServerCredentials {
    // Both pointers start out null but with their deleters, because a unique_ptr whose deleter is
    // a function pointer has no default constructor.
    ServerCertificate certificate{nullptr, &X509_free};
    ServerKey key{nullptr, &EVP_PKEY_free};
};

std::unique_ptr<BIO, decltype(&BIO_free)> pemReader(const std::string& pem) {
    // The BIO reads the string's memory in place, so the string must outlive the reader.
    return {BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free};
}

// The identity's certificate and key; throws sslCredentialsUnavailable when either does not load or
// they do not belong together.
ServerCredentials loadCredentials(const LocalTLSIdentity& identity) {
    ServerCredentials credentials;
    auto certificateReader = pemReader(identity.certificatePEM);
    auto keyReader = pemReader(identity.privateKeyPEM);
    if (certificateReader && keyReader) {
        credentials.certificate.reset(PEM_read_bio_X509(certificateReader.get(), nullptr, nullptr, nullptr));
        credentials.key.reset(PEM_read_bio_PrivateKey(keyReader.get(), nullptr, nullptr, nullptr));
    }
    if (!credentials.certificate || !credentials.key ||
        X509_check_private_key(credentials.certificate.get(), credentials.key.get()) != 1) {
        throw StaticResourceServerError::sslCredentialsUnavailable();
    }
    return credentials;
}

std::string makePermissionUserAgentValue() {
    return " VSDKPermission=" + platform::foundation::UUID::random().uuidString() + " ";
}

}  // namespace

// What the requests of one instance share: whether the instance is stopping, and the signal that wakes
// the requests waiting for their provider.
struct StaticResourceServer::ServingState {
    // Guards `stopping` and also the answer slots that waitForResource() creates.
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
};

// One embedded server and the thread that runs it.
struct StaticResourceServer::Instance {
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    // Shared with the request handler and the provider callbacks, so a callback that comes late
    // still finds a living mutex and condition variable.
    std::shared_ptr<ServingState> state = std::make_shared<ServingState>();
    int port = 0;
};

// The notification centre is kept by reference and must outlive the server. The options are taken
// by value, so a supplied identity can be moved out of them.
StaticResourceServer::StaticResourceServer(URL baseURL, int port, Options options)
    : baseURL_(std::move(baseURL)),
      desiredPort_(port),
      providerTimeout_(options.providerTimeout),
      notificationCenter_(options.notificationCenter ? *options.notificationCenter
                                                     : platform::foundation::NotificationCenter::defaultCenter()),
      tlsIdentity_(options.tlsIdentity ? std::move(*options.tlsIdentity) : LocalTLSIdentity::generate()),
      permissionUserAgentValue_(makePermissionUserAgentValue()) {}

StaticResourceServer::StaticResourceServer(URL baseURL, int port)
    : StaticResourceServer(std::move(baseURL), port, Options()) {}

// The request handler captures `this`, so the thread has to be joined before the members are
// destroyed.
StaticResourceServer::~StaticResourceServer() { stop(); }

void StaticResourceServer::setStaticResourceProvider(std::shared_ptr<StaticResourceProvider> provider) {
    std::lock_guard lock(mutex_);
    provider_ = std::move(provider);
}

std::shared_ptr<StaticResourceProvider> StaticResourceServer::staticResourceProvider() const {
    std::lock_guard lock(mutex_);
    // Returns a shared reference, so a request goes on with its provider even when another one is
    // set meanwhile.
    return provider_;
}

int StaticResourceServer::port() const {
    std::lock_guard lock(mutex_);
    // A stopped instance stays in place, so its port is still reported after stop(). With 0 asked
    // for, the result is 0 until an instance exists.
    return instance_ ? instance_->port : desiredPort_;
}

bool StaticResourceServer::isRunning() const {
    std::lock_guard lock(mutex_);
    return instance_ && instance_->server->is_running();
}

int StaticResourceServer::start() {
    std::lock_guard lifecycle(lifecycleMutex_);
    // Loaded before the old instance is stopped, so that credentials that fail to load leave it
    // running.
    auto credentials = loadCredentials(tlsIdentity_);
    // stop() cannot be used here: it would lock lifecycleMutex_ again, which this thread already
    // holds.
    stopInstance();
    auto instance = std::make_shared<Instance>();
    instance->server = std::make_unique<httplib::SSLServer>(credentials.certificate.get(), credentials.key.get());
    if (!instance->server->is_valid()) {
        std::lock_guard lock(mutex_);
        // Drops the old, stopped instance, so port() goes back to the port asked for.
        instance_ = nullptr;
        throw StaticResourceServerError::unknown("Unknown server start error");
    }
    instance->server->set_keep_alive_timeout(kKeepAliveSeconds);
    // Without the embedded server's default port sharing (SO_REUSEPORT): no other socket may listen on
    // the server's port and take a share of the web view's connections.
    auto listeningSocket = std::make_shared<int>(-1);
    // Replaces the embedded server's own socket set-up and records the descriptor, which the
    // second listen call below needs. The shared integer lets the callback outlive this function.
    instance->server->set_socket_options([listeningSocket](int socket) {
        int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        *listeningSocket = socket;
    });
    // The pattern sends GET requests to handle(), which does the real target check. Capturing this
    // instance's state ties a request to the stop flag of the instance that accepted it.
    instance->server->Get(
        ".*", [this, state = instance->state](const httplib::Request& request, httplib::Response& response) {
            std::optional<std::string> userAgent;
            if (request.has_header("User-Agent")) userAgent = request.get_header_value("User-Agent");
            handle(request.target, userAgent, state, response);
        });
    {
        std::lock_guard lock(mutex_);
        instance_ = instance;
    }
    // Both ways of binding end in one value, a port or a negative number. Asked for 0, the system
    // picks a free port and that number is kept; asked for 8443 while it is taken, the result is
    // -1 and the start fails.
    instance->port = desiredPort_ == 0
                         ? instance->server->bind_to_any_port(kLoopbackAddress)
                         : (instance->server->bind_to_port(kLoopbackAddress, desiredPort_) ? desiredPort_ : -1);
    if (instance->port < 0) {
        // The instance is already published, so the negative value is replaced to keep port() from
        // reporting it. No thread was started, which stopInstance() allows for.
        instance->port = desiredPort_;
        throw StaticResourceServerError::unknown("The local server cannot listen on " + std::string(kLoopbackAddress) +
                                                 ":" + std::to_string(desiredPort_) + ".");
    }
    // The embedded server listens with a backlog of 5, which a page's burst of requests overflows: the
    // bound socket listens again with the system's usual backlog.
    if (*listeningSocket >= 0) ::listen(*listeningSocket, SOMAXCONN);
    // The thread uses a plain pointer to the server, so it must be joined before the instance is
    // released; stopInstance() does that.
    instance->thread = std::thread([server = instance->server.get()] { server->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + kListenWait;
    // The new thread needs a moment to enter its accept loop. Polling each millisecond lets
    // start() return soon after the server runs, with the deadline as upper limit.
    while (!instance->server->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!instance->server->is_running()) {
        stopInstance();
        throw StaticResourceServerError::unknown("Unknown server start error");
    }
    return instance->port;
}

void StaticResourceServer::stop() {
    std::lock_guard lifecycle(lifecycleMutex_);
    stopInstance();
}

int StaticResourceServer::restart() {
    const int port = start();
    // Posted after start() has released its locks, so an observer may call back into the server.
    // When start() throws, this line is not reached.
    notificationCenter_.post(kPortDidChangeNotification, platform::foundation::JSON{{kPortKey, port}}, this);
    return port;
}

// The caller holds lifecycleMutex_. mutex_ is held just long enough to copy the pointer, because
// running requests lock it to fetch the provider, and joining the thread while holding it could
// deadlock.
void StaticResourceServer::stopInstance() {
    std::shared_ptr<Instance> instance;
    {
        std::lock_guard lock(mutex_);
        instance = instance_;
    }
    if (!instance) return;
    {
        std::lock_guard lock(instance->state->mutex);
        // Changed under the mutex, so a request that has tested its condition but is not yet
        // asleep cannot miss the wake-up.
        instance->state->stopping = true;
    }
    // The waiting requests are woken before the join, which otherwise could last until their
    // provider time-out.
    instance->state->changed.notify_all();
    instance->server->stop();
    // After an earlier stop, or a failed bind, there is no thread to join, so stopping again does
    // no harm.
    if (instance->thread.joinable()) instance->thread.join();
}

// The checks run in a fixed order: form of the target, token, provider and URL, then origin. The
// provider is asked only once they have passed, so a refused request costs no lookup.
void StaticResourceServer::handle(const std::string& target, const std::optional<std::string>& userAgent,
                                  const std::shared_ptr<ServingState>& state, httplib::Response& response) const {
    int& status = response.status;
    if (!isServedStaticResourceTarget(target)) {
        status = 404;
        return;
    }
    if (!userAgent || !carriesPermission(*userAgent)) {
        status = 403;
        return;
    }
    auto provider = staticResourceProvider();
    // The two are joined as plain text, with the target's leading slash starting the added path.
    // The origin is therefore compared on the parsed result below.
    auto url = URL::fromString(baseURL_.absoluteString() + target);
    if (!provider || !url) {
        status = 500;
        return;
    }
    if (!hasSameOrigin(*url, baseURL_)) {
        status = 404;
        return;
    }
    // Blocks this server thread until the provider answers, the time-out passes or the instance
    // stops.
    auto result = waitForResource(*provider, *url, state);
    if (result.isFailure()) {
        Logger::error("Static resource unavailable with error: " + result.error()->description(),
                      Logger::Subsystem::binary, Logger::Category::unspecified);
        status = 404;
        return;
    }
    status = 200;
    response.body = result.value().data;
    // Named, so that the embedded server does not label every body "text/plain".
    if (!result.value().mimeType.empty()) response.set_header("Content-Type", result.value().mimeType);
}

bool StaticResourceServer::carriesPermission(std::string_view userAgent) const {
    // Finds the full 53-character token anywhere in the field, both blanks included.
    if (userAgent.find(permissionUserAgentValue_) != std::string_view::npos) return true;
    // Header parsing trims the trailing blank of a token that ends the field.
    const std::string_view atTheEnd(permissionUserAgentValue_.data(), permissionUserAgentValue_.size() - 1);
    // The 52 characters without the last blank count only at the very end; followed by other text
    // they are refused.
    return userAgent.ends_with(atTheEnd);
}

Result<BinaryData> StaticResourceServer::waitForResource(StaticResourceProvider& provider, const URL& url,
                                                         const std::shared_ptr<ServingState>& state) const {
    // Kept on the heap and shared with the callback, so a provider that answers after the time-out
    // writes to living storage and not to a finished stack frame.
    auto answer = std::make_shared<std::optional<Result<BinaryData>>>();
    auto deliver = [state, answer](Result<BinaryData> result) {
        {
            std::lock_guard lock(state->mutex);
            answer->emplace(std::move(result));
        }
        // Requests of one instance wait on the same condition variable, so all are woken and each
        // tests its own answer. Waking a single one might reach the wrong request.
        state->changed.notify_all();
    };
    // The second function supplies the failure for a request the provider drops, so the waiting
    // thread gets an answer in that case too.
    auto completion = platform::dispatch::OnceCallback<void(Result<BinaryData>)>(deliver, [deliver] {
                          deliver(Result<BinaryData>::failure(
                              makeError(StaticResourceServerError::unknown("The provider dropped the request."))));
                      }).share();
    // Called before the state's mutex is taken: the provider may answer within this call, and
    // delivering the answer locks the same mutex.
    provider.staticResourceAt(
        url, [completion = std::move(completion)](Result<BinaryData> result) { completion(std::move(result)); });
    std::unique_lock lock(state->mutex);
    // The condition is tested before sleeping, so an answer already delivered returns at once.
    state->changed.wait_for(lock, providerTimeout_, [&] { return answer->has_value() || state->stopping; });
    // An answer that has arrived wins, even when the instance is stopping or the time has just run
    // out.
    if (answer->has_value()) return std::move(**answer);
    // With no answer, the stop flag tells a stopped server from a time-out; it is read while the
    // lock is still held.
    return Result<BinaryData>::failure(makeError(state->stopping
                                                     ? StaticResourceServerError::unknown("The local server stopped.")
                                                     : StaticResourceServerError::providerTimedOut()));
}

}  // namespace corvessa
