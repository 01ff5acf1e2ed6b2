// The page a boot manager generates for an application it downloads, for the benchmarks whose floor
// loads that page into a bare web view.
//
// Thread safety: on the main queue's thread (it drains the main queue while it waits).
#pragma once

#include "Corvessa/BootManager/BootstrapManager.h"
#include "Platform/Foundation/Result.h"
#include "TestSupport/MainQueueWait.h"

#include <chrono>
#include <stdexcept>
#include <string>

namespace bench {

// Downloads the application through `manager` and answers the page's HTML. Throws std::runtime_error
// when a step fails or takes longer than `limit`.
inline std::string downloadedPageHTML(corvessa::BootstrapManager& manager, std::chrono::seconds limit) {
    using platform::foundation::Result;
    auto downloaded = testsupport::awaitOnMain(
        testsupport::futureOf<Result<bool>>([&](auto done) { manager.downloadApp(nullptr, done); }), limit);
    if (downloaded.isFailure()) throw std::runtime_error(downloaded.error()->description());
    auto page = testsupport::awaitOnMain(
        testsupport::futureOf<Result<std::string>>([&](auto done) { manager.webViewHTML(done); }), limit);
    if (page.isFailure()) throw std::runtime_error(page.error()->description());
    return page.value();
}

}  // namespace bench
