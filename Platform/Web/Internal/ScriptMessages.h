// A web view's script message handlers with reply: routes each message the page posts to the handler
// registered under its name, unless the main frame's committed page is of another origin than the one
// set, in which case the message is dropped with a warning and its promise rejected.
//
// Thread safety: REQUIRES the main thread; replies may be sent from any thread (they hop to main).
#pragma once

#include "Platform/Foundation/URL.h"
#include "Platform/Web/Internal/NavigationEvents.h"
#include "Platform/Web/WebView.h"

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace platform::web::internal {

class ScriptMessages {
public:
    // `navigation` tells the committed page's address; it must outlive this object.
    ScriptMessages(WebKitWebView* view, const NavigationEvents& navigation);
    ~ScriptMessages();
    ScriptMessages(const ScriptMessages&) = delete;
    ScriptMessages& operator=(const ScriptMessages&) = delete;

    // Throws WebViewError when `name` is taken.
    void addHandler(const std::string& name, WebView::ScriptMessageHandler handler);
    void setOrigin(const foundation::URL& origin) { origin_ = origin; }

private:
    struct Registration;

    static gboolean messageReceived(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer registration);
    bool acceptsMessages() const;

    WebKitUserContentManager* manager_;
    const NavigationEvents& navigation_;
    std::optional<foundation::URL> origin_;
    std::map<std::string, std::unique_ptr<Registration>> registrations_;
};

}  // namespace platform::web::internal
