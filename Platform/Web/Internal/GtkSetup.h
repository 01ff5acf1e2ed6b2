// Sets GTK up once per process, on first use.
//
// Thread safety: REQUIRES the main thread.
#pragma once

namespace platform::web::internal {

// Initialises GTK the first time; throws WebViewError when it cannot (no display). Later calls repeat
// the first outcome.
void ensureGtk();

}  // namespace platform::web::internal
