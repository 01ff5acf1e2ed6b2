// Another application that a plugin asks the host navigator to open: the URL that opens it and,
// optionally, its id in the platform's application store.
//
// Thread safety: an immutable value.
#pragma once

#include "Platform/Foundation/URL.h"
#include "Tessaline/Export.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace tessaline {

class TESSALINE_EXPORT App {
public:
    // What opening an application did: nothing, opened it, or sent the user to the store.
    enum class OpenResult { notOpen, open, store };

    App(platform::foundation::URL url, std::optional<std::int64_t> iTunesId)
        : url_(std::move(url)), iTunesId_(iTunesId) {}

    const platform::foundation::URL& url() const { return url_; }
    const std::optional<std::int64_t>& iTunesId() const { return iTunesId_; }

private:
    platform::foundation::URL url_;
    std::optional<std::int64_t> iTunesId_;
};

}  // namespace tessaline
