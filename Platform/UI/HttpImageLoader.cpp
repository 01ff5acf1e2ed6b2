/*
 * Fetches and decodes images by URL text and hands each result to the loads that asked for it.
 * load() answers at once when the URL is not loadable or the image is cached; otherwise it joins a
 * flight in progress or opens one, and finish() later answers that flight's waiters. Flights,
 * cache and default headers live in State under one mutex, which is released before an answer is
 * called. A waiter leaves its flight once, through finish() or takeWaiter(), and whichever takes
 * it decides its answer.
 */
#include "Platform/UI/HttpImageLoader.h"

#include "Platform/Foundation/URLRequest.h"
#include "Platform/Net/URLSession.h"
#include "Platform/UI/ImageCodec.h"
#include "Platform/UI/ImageCookies.h"
#include "Platform/UI/ImageLoadSupport.h"
#include "Platform/UI/ImageMemoryCache.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::ui {

namespace {

// The image of a finished transfer: only a 2xx body is decoded.
std::optional<Image> imageOf(const foundation::Result<net::Response>& result) {
    if (result.isFailure()) return std::nullopt;
    const int status = result.value().response.statusCode();
    if (status < 200 || status > 299) return std::nullopt;
    return ImageCodec::decode(result.value().body);
}

}  // namespace

struct HttpImageLoader::State : std::enable_shared_from_this<State> {
    struct Waiter {
        ImageLoadToken token;
        ImageLoadAnswer answer;
    };
    // One request in flight and the loads that wait for it.
    struct Flight {
        std::uint64_t id = 0;
        std::shared_ptr<net::DataTask> task;
        std::vector<Waiter> waiters;
        bool cacheable = true;  // false once the cookies it may carry were cleared
    };
    // Loads share a request when they ask for the same URL text and would send the same Cookie header.
    using FlightKey = std::pair<std::string, std::string>;

    State(net::URLSessionConfiguration configuration, std::size_t cachedImages)
        : session(net::URLSession::make(std::move(configuration))), cache(cachedImages) {}

    // REQUIRES: `mutex` held.
    void startFlight(const FlightKey& key, Flight& flight, const foundation::URL& url,
                     const std::optional<std::string>& cookie);
    void finish(const FlightKey& key, std::uint64_t flightId, const foundation::Result<net::Response>& result);
    // The waiter of `token`, taken out of its flight; a flight left without waiters is cancelled.
    std::optional<Waiter> takeWaiter(ImageLoadToken token);

    const std::shared_ptr<net::URLSession> session;
    ImageCookies cookies;
    std::atomic<ImageLoadToken> nextToken{1};

    std::mutex mutex;  // guards everything below
    std::vector<std::pair<std::string, std::string>> defaultHeaders;
    ImageMemoryCache cache;
    std::map<FlightKey, Flight> flights;
    std::uint64_t nextFlightId = 1;
};

void HttpImageLoader::State::startFlight(const FlightKey& key, Flight& flight, const foundation::URL& url,
                                         const std::optional<std::string>& cookie) {
    foundation::URLRequest request(url);
    for (const auto& [name, value] : defaultHeaders) request.setValue(value, name);
    if (cookie) request.setValue(*cookie, "Cookie");
    // Set before the task is made, because the handler captures the id by value. The handler holds
    // State weakly: a strong pointer would keep State alive as long as the handler exists, even
    // with the loader gone.
    flight.id = nextFlightId++;
    // The session never completes on this thread, so starting under the lock is safe.
    flight.task = session->dataTask(std::move(request), [weak = weak_from_this(), key, id = flight.id](auto result) {
        if (auto state = weak.lock()) state->finish(key, id, result);
    });
}

void HttpImageLoader::State::finish(const FlightKey& key, std::uint64_t flightId,
                                    const foundation::Result<net::Response>& result) {
    // Decoded before the mutex is taken, so a large image does not hold up load() or cancel() on
    // other threads.
    const auto image = imageOf(result);
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(mutex);
        const auto found = flights.find(key);
        // Drops the result of a flight that takeWaiter() has removed. If flight 1 lost its last
        // waiter and a new load of the same key opened flight 2, a late result of 1 finds id 2 and
        // leaves that flight alone.
        if (found == flights.end() || found->second.id != flightId) return;
        waiters = std::move(found->second.waiters);
        // A failed load is not stored, so the next load of the URL makes a new request.
        if (image && found->second.cacheable) cache.insert(key.first, *image);
        flights.erase(found);
    }
    for (auto& waiter : waiters) waiter.answer(image);
}

std::optional<HttpImageLoader::State::Waiter> HttpImageLoader::State::takeWaiter(ImageLoadToken token) {
    std::lock_guard lock(mutex);
    for (auto flight = flights.begin(); flight != flights.end(); ++flight) {
        auto& waiters = flight->second.waiters;
        for (auto waiter = waiters.begin(); waiter != waiters.end(); ++waiter) {
            if (waiter->token != token) continue;
            Waiter taken = std::move(*waiter);
            waiters.erase(waiter);
            // With tokens 1 and 2 on one flight, cancelling 1 leaves the request running for 2;
            // cancelling 2 then stops it. Erasing the flight makes a later load of the key start
            // afresh instead of joining a cancelled request.
            if (waiters.empty()) {
                flight->second.task->cancel();
                flights.erase(flight);
            }
            return taken;
        }
    }
    return std::nullopt;
}

HttpImageLoader::HttpImageLoader(net::URLSessionConfiguration configuration, std::size_t cachedImages)
    : state_(std::make_shared<State>(std::move(configuration), cachedImages)) {}

HttpImageLoader::~HttpImageLoader() = default;

ImageLoadToken HttpImageLoader::load(std::string_view urlText, RemoteImageOptions options, Completion completion) {
    const ImageLoadToken token = state_->nextToken++;
    auto answer = makeImageLoadAnswer(std::move(completion));
    const auto url = loadableImageURL(urlText);
    if (!url) {
        answer(std::nullopt);
        return token;
    }
    const auto cookie = state_->cookies.header(*url, options);
    State::FlightKey key{std::string(urlText), cookie.value_or("")};
    std::unique_lock lock(state_->mutex);
    // The cache goes by URL text alone, whereas flights also tell cookies apart.
    if (auto cached = state_->cache.find(key.first)) {
        lock.unlock();
        answer(std::move(cached));
        return token;
    }
    auto [flight, isNew] = state_->flights.try_emplace(key);
    // The waiter is added and the request started under one lock, so finish() cannot find the
    // flight half set up. Only the load that created the entry starts a request.
    flight->second.waiters.push_back({token, std::move(answer)});
    if (isNew) state_->startFlight(key, flight->second, *url, cookie);
    return token;
}

void HttpImageLoader::cancel(ImageLoadToken token) {
    if (auto waiter = state_->takeWaiter(token)) waiter->answer(std::nullopt);
}

void HttpImageLoader::setDefaultHeader(std::string name, std::string value) {
    std::lock_guard lock(state_->mutex);
    for (auto& [existing, existingValue] : state_->defaultHeaders) {
        // Replacing in place keeps one entry per name. Headers are read when a flight starts, so a
        // change does not reach requests already under way.
        if (foundation::headerNamesEqual(existing, name)) {
            existingValue = std::move(value);
            return;
        }
    }
    state_->defaultHeaders.emplace_back(std::move(name), std::move(value));
}

void HttpImageLoader::setCookie(std::string host, std::string name, std::string value, Seconds maxAge) {
    state_->cookies.set(std::move(host), std::move(name), std::move(value), maxAge);
}

void HttpImageLoader::clearCookies() {
    state_->cookies.clear();
    std::lock_guard lock(state_->mutex);
    state_->cache.clear();
    // Emptying the cache alone would let a flight under way put its image back on finishing. Its
    // waiters still get the image; it is just not stored. finish() reads the flag under the same
    // mutex, so such a flight inserts before the clear, and is wiped, or not at all.
    for (auto& [key, flight] : state_->flights) flight.cacheable = false;
}

}  // namespace platform::ui
