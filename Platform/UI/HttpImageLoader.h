// The image downloader over HTTP(S): the built-in ImageLoader (see ImageLoader.h for the contract).
//
// It runs its requests on a net::URLSession of its own and decodes 2xx bodies there, off the main
// thread. Loads of one URL that would send the same request share it. Decoded images stay in a memory
// cache of the most recently used ones, by URL text; clearCookies() empties it too, since its images may
// have been fetched as the user who is leaving. Nothing is written to disk; no URL, header or cookie is
// logged.
//
// Destruction: loads still running complete with none.
// Thread safety: every member may be called from any thread; completions run on the main queue.
#pragma once

#include "Platform/Net/URLSessionConfiguration.h"
#include "Platform/UI/Export.h"
#include "Platform/UI/ImageLoader.h"

#include <cstddef>
#include <memory>

namespace platform::ui {

class PLATFORM_UI_EXPORT HttpImageLoader final : public ImageLoader {
public:
    // Keeps up to `cachedImages` decoded images (0: none). Throws net::NetError(invalidTrustAnchor) when
    // the configuration's extra trust anchor is no PEM certificate.
    explicit HttpImageLoader(net::URLSessionConfiguration configuration = {}, std::size_t cachedImages = 256);
    ~HttpImageLoader() override;
    HttpImageLoader(const HttpImageLoader&) = delete;
    HttpImageLoader& operator=(const HttpImageLoader&) = delete;

    ImageLoadToken load(std::string_view urlText, RemoteImageOptions options, Completion completion) override;
    void cancel(ImageLoadToken token) override;
    void setDefaultHeader(std::string name, std::string value) override;
    void setCookie(std::string host, std::string name, std::string value, Seconds maxAge) override;
    void clearCookies() override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace platform::ui
