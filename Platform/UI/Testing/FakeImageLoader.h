// An image loader for tests of code that loads images: records each request and completes it when the
// test says (see ImageLoader.h for the contract it keeps).
//
// It makes no request: `requests()` lists what a real loader would have sent (URL text, options, the
// default headers and, by the real loader's cookie rule, the "Cookie" header). `resolve` answers every
// waiting load of a URL; answers are posted to the main queue, as are those of cancelled loads and of
// texts that are no http(s) URL (which make no request). It caches nothing.
//
// Thread safety: load, cancel and the header and cookie setters may be called from any thread;
// requests() returns the list itself, so read it only while no other thread loads.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/ImageLoader.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class PLATFORM_UI_EXPORT FakeImageLoader final : public ImageLoader {
public:
    struct Request {
        std::string url;
        RemoteImageOptions options;
        std::map<std::string, std::string> headers;  // the default headers, plus "Cookie" when sent
        bool cookieSent = false;
    };

    FakeImageLoader();
    ~FakeImageLoader() override;
    FakeImageLoader(const FakeImageLoader&) = delete;
    FakeImageLoader& operator=(const FakeImageLoader&) = delete;

    // Every request made so far, oldest first.
    const std::vector<Request>& requests() const;

    // Completes every waiting load of `url` (the text as loaded) with `image`, on the main queue.
    void resolve(std::string_view url, std::optional<Image> image);

    ImageLoadToken load(std::string_view urlText, RemoteImageOptions options, Completion completion) override;
    void cancel(ImageLoadToken token) override;
    void setDefaultHeader(std::string name, std::string value) override;
    void setCookie(std::string host, std::string name, std::string value, Seconds maxAge) override;
    void clearCookies() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::ui
