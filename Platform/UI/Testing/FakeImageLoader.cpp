/*
 * Records image loads instead of fetching them, and holds an accepted load's answer until resolve
 * or cancel gives it. A load takes a token, has its address checked, and is then stored twice
 * under the lock: as a request, which stays, and as a waiter, which is removed when answered. One
 * mutex guards the headers, requests and waiters, while the cookies and the token counter sit
 * outside it.
 */
#include "Platform/UI/Testing/FakeImageLoader.h"

#include "Platform/Foundation/URLRequest.h"
#include "Platform/UI/ImageCookies.h"
#include "Platform/UI/ImageLoadSupport.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace platform::ui {

struct FakeImageLoader::State {
    struct Waiter {
        ImageLoadToken token;
        std::string url;
        ImageLoadAnswer answer;
    };

    ImageCookies cookies;
    std::atomic<ImageLoadToken> nextToken{1};
    std::mutex mutex;  // guards everything below
    std::map<std::string, std::string> defaultHeaders;
    std::vector<Request> requests;
    std::vector<Waiter> waiters;
};

FakeImageLoader::FakeImageLoader() : state_(std::make_unique<State>()) {}

FakeImageLoader::~FakeImageLoader() = default;

const std::vector<FakeImageLoader::Request>& FakeImageLoader::requests() const { return state_->requests; }

void FakeImageLoader::resolve(std::string_view url, std::optional<Image> image) {
    std::vector<State::Waiter> resolved;
    {
        std::lock_guard lock(state_->mutex);
        std::erase_if(state_->waiters, [&](State::Waiter& waiter) {
            if (waiter.url != url) return false;
            resolved.push_back(std::move(waiter));
            return true;
        });
    }
    // Runs after the lock is released, because the mutex is not recursive: an answer that came
    // back into load or cancel on this thread would otherwise deadlock.
    for (auto& waiter : resolved) waiter.answer(image);
}

ImageLoadToken FakeImageLoader::load(std::string_view urlText, RemoteImageOptions options, Completion completion) {
    const ImageLoadToken token = state_->nextToken++;
    auto answer = makeImageLoadAnswer(std::move(completion));
    const auto url = loadableImageURL(urlText);
    // A rejected address is answered with no image before anything is recorded, so its token has
    // no waiter and cancelling it does nothing.
    if (!url) {
        answer(std::nullopt);
        return token;
    }
    const auto cookie = state_->cookies.header(*url, options);
    std::lock_guard lock(state_->mutex);
    // The default headers are copied in at this moment, so a later setDefaultHeader leaves
    // recorded requests as they were.
    Request request{std::string(urlText), options, state_->defaultHeaders, cookie.has_value()};
    if (cookie) request.headers["Cookie"] = *cookie;
    state_->requests.push_back(std::move(request));
    state_->waiters.push_back({token, std::string(urlText), std::move(answer)});
    return token;
}

void FakeImageLoader::cancel(ImageLoadToken token) {
    std::optional<State::Waiter> cancelled;
    {
        std::lock_guard lock(state_->mutex);
        const auto found = std::find_if(state_->waiters.begin(), state_->waiters.end(),
                                        [token](const State::Waiter& waiter) { return waiter.token == token; });
        // A token already resolved, cancelled or rejected has no waiter, so cancelling it does not
        // answer a second time.
        if (found == state_->waiters.end()) return;
        cancelled = std::move(*found);
        state_->waiters.erase(found);
    }
    cancelled->answer(std::nullopt);
}

void FakeImageLoader::setDefaultHeader(std::string name, std::string value) {
    std::lock_guard lock(state_->mutex);
    // The map compares names exactly, so a differently spelled equal name has to go first or both
    // would be recorded.
    std::erase_if(state_->defaultHeaders,
                  [&](const auto& header) { return foundation::headerNamesEqual(header.first, name); });
    state_->defaultHeaders[std::move(name)] = std::move(value);
}

void FakeImageLoader::setCookie(std::string host, std::string name, std::string value, Seconds maxAge) {
    state_->cookies.set(std::move(host), std::move(name), std::move(value), maxAge);
}

void FakeImageLoader::clearCookies() { state_->cookies.clear(); }

}  // namespace platform::ui
