// The page's offline-image scripts: each rewrites image sources that begin with "https://" to the
// "nativeimage" scheme, so that the native image handler serves them. `domWatcherScript` rewrites every
// image after the window's load event and again on each change of the body or of a shadow root made from
// then on; `imagePrototypeHookScript` rewrites a source when it is assigned. Each text starts with a line
// feed and is one script element.
//
// Thread safety: constants.
#pragma once

#include <string_view>

namespace corvessa {

std::string_view domWatcherScript();
std::string_view imagePrototypeHookScript();

}  // namespace corvessa
