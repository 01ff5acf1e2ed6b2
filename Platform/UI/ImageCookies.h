// The cookies of an image loader (see ImageLoader::setCookie): kept in memory only, per exact host, and
// sent over https only, by loads that ask for stored cookies. Internal to the UI library; the real and
// the fake loader share it so that both follow the same rule.
//
// Thread safety: all members may be called from any thread.
#pragma once

#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/ImageLoader.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace platform::ui {

class ImageCookies {
public:
    ImageCookies() = default;
    ImageCookies(const ImageCookies&) = delete;
    ImageCookies& operator=(const ImageCookies&) = delete;

    // Stores or replaces the cookie `name` of `host` (compared without regard to case) until `maxAge`
    // has passed on the dispatch clock. Stores nothing when the name or value cannot be a cookie's.
    void set(std::string host, std::string name, std::string value, Seconds maxAge);
    void clear();

    // The "Cookie" header value for a load of `url`: the unexpired cookies of its host ("a=1; b=2"),
    // when the URL is https and `options` ask for stored cookies; none otherwise or when there are none.
    std::optional<std::string> header(const foundation::URL& url, RemoteImageOptions options) const;

private:
    struct Stored {
        std::string value;
        dispatch::Duration expiresAt;  // uptime on the dispatch clock
    };

    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Stored> cookies_;  // by host, then name
};

}  // namespace platform::ui
