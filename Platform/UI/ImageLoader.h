// The shared image downloader: loads images by URL text for views and view models.
//
// Every load answers exactly once, on the main queue, also when it is cancelled or fails: with the image,
// or with none. `shared()` is the process-wide downloader (an HttpImageLoader until a host or a test
// replaces it with setShared()).
//
// Thread safety: every member may be called from any thread; completions run on the main queue.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

struct RemoteImageOptions {
    // Whether the load carries the cookies stored for its host (see ImageLoader::setCookie).
    bool sendsStoredCookies = false;
};

using ImageLoadToken = std::uint64_t;

class PLATFORM_UI_EXPORT ImageLoader {
public:
    using Completion = std::function<void(std::optional<Image>)>;

    virtual ~ImageLoader() = default;

    static std::shared_ptr<ImageLoader> shared();
    // Replaces the shared downloader; null brings back a new HttpImageLoader on the next shared().
    static void setShared(std::shared_ptr<ImageLoader> loader);

    // Starts (or joins) the load of `urlText`. The completion runs exactly once on the main queue: with
    // the image, or with none when the text is no http(s) URL (no request is made), the transfer fails,
    // the status is not 2xx (the body is not decoded), the bytes are no image or the load is cancelled.
    // A cached image completes on the next main-queue turn.
    virtual ImageLoadToken load(std::string_view urlText, RemoteImageOptions options, Completion completion) = 0;

    // Completes the load with none unless it has completed already; other loads of the same URL go on.
    // Does nothing for an unknown or finished token.
    virtual void cancel(ImageLoadToken token) = 0;

    // Sends `name: value` with every request from now on, replacing a header of that name (any case).
    virtual void setDefaultHeader(std::string name, std::string value) = 0;

    // Keeps a cookie in memory only (never logged or written anywhere): sent over https to that exact
    // host, only by loads that ask for stored cookies, until `maxAge` has passed on the dispatch clock.
    // A later cookie with the same name and host replaces it. A name or value that a cookie cannot carry
    // is not stored.
    virtual void setCookie(std::string host, std::string name, std::string value, Seconds maxAge) = 0;

    // Forgets every cookie (on logout or a change of user).
    virtual void clearCookies() = 0;
};

}  // namespace platform::ui
