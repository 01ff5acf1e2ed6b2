// Lifts the generated page's zoom limit once the runtime has loaded: the page's viewport tag becomes
// "width=device-width, initial-scale=1" (without "maximum-scale=1").
//
// Thread safety: the main thread, as the web view requires.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Web/WebView.h"

namespace corvessa {

// Evaluates the viewport script in `webView`'s page and returns at once. The script's value is ignored;
// a failure is logged at error ("error when enabling zoom: " and the engine's text).
CORVESSA_EXPORT void enableZoom(platform::web::WebView& webView);

}  // namespace corvessa
