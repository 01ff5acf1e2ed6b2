/*
 * Asks the boot manager for the page's HTML, then moves to the main queue to load it into the web
 * view and report the outcome.
 */
#include "TestSupport/Host/TestRuntimeBootstrapper.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Error.h"

namespace corvessa::testing {

using platform::foundation::ErrorPtr;

void TestRuntimeBootstrapper::boot(std::function<void(ErrorPtr)> completion) {
    ++boots_;
    auto baseURL = manager_->configuration().vwrConfiguration.baseURL();
    manager_->webViewHTML([webView = webView_, baseURL, completion](platform::foundation::Result<std::string> result) {
        platform::dispatch::DispatchQueue::main()->async([webView, baseURL, completion, result] {
            if (result.isFailure()) return completion(result.error());
            // Locked only now, after the fetch and the hop: a view released in the meantime ends
            // the boot with an error.
            auto view = webView.lock();
            if (!view) return completion(platform::foundation::makeError(platform::foundation::GenericError("no web view")));
            view->loadHTML(result.value(), baseURL);
            completion(nullptr);
        });
    });
}

}  // namespace corvessa::testing
