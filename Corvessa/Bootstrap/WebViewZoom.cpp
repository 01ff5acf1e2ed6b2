/*
 * Rewrites the viewport tag by script and logs a failed evaluation.
 */
#include "Corvessa/Bootstrap/WebViewZoom.h"

#include "Corvessa/Common/Logger.h"
#include "Platform/Foundation/JSON.h"

namespace corvessa {

void enableZoom(platform::web::WebView& webView) {
    // In a page without a viewport tag the first line yields undefined and the second throws.
    static const std::string script =
        "let viewport = document.getElementsByName(\"viewport\")[0];\n"
        "viewport.setAttribute(\"content\", \"width=device-width, initial-scale=1\");";
    // The callback captures nothing, so it does not depend on this call's locals.
    webView.evaluateScript(script, [](platform::foundation::Result<platform::foundation::JSON> result) {
        if (result.isSuccess()) return;
        Logger::error("error when enabling zoom: " + result.error()->description(), Logger::Subsystem::unspecified,
                      Logger::Category::unspecified);
    });
}

}  // namespace corvessa
