// The WebKitGTK binding of a URL scheme handler: one registration per scheme and web view, which turns
// each WebKit request into a URLSchemeTask for the handler and stops the tasks its view no longer wants.
//
// Thread safety: made, used and closed on the main thread; its tasks may be answered from any thread.
#pragma once

#include "Platform/Web/URLSchemeHandler.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

namespace platform::web::internal {

struct URLSchemeTaskState;
class WebKitURLSchemeTask;

class URLSchemeRegistration : public std::enable_shared_from_this<URLSchemeRegistration> {
public:
    // Registers `scheme` on `context` as a secure scheme served by `handler`. The context keeps the
    // registration until it is finalised.
    static std::shared_ptr<URLSchemeRegistration> registerOn(WebKitWebContext* context, const std::string& scheme,
                                                             std::shared_ptr<URLSchemeHandler> handler);

    explicit URLSchemeRegistration(std::shared_ptr<URLSchemeHandler> handler);
    URLSchemeRegistration(const URLSchemeRegistration&) = delete;
    URLSchemeRegistration& operator=(const URLSchemeRegistration&) = delete;

    // Hands `request` to the handler as a new task; after close() the request fails at once.
    void start(WebKitURISchemeRequest* request);
    // Marks every task not answered yet as stopped and tells the handler.
    void stopOpenTasks();
    // Stops the open tasks for good: the view is going away.
    void close();

private:
    std::shared_ptr<URLSchemeHandler> handler_;
    // A task started and perhaps not answered yet; answered and stopped ones are dropped at the next start.
    struct OpenTask {
        std::weak_ptr<WebKitURLSchemeTask> task;
        std::shared_ptr<URLSchemeTaskState> state;
    };

    std::vector<OpenTask> tasks_;
    bool closed_ = false;
};

}  // namespace platform::web::internal
