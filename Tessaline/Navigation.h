// The host navigator that plugins receive in their platform API: shows destinations and opens other
// applications. Only the app shell implements it.
//
// Thread safety: call it on the main thread.
#pragma once

#include "Tessaline/App.h"
#include "Tessaline/Destination.h"
#include "Tessaline/Export.h"

namespace tessaline {

class TESSALINE_EXPORT Navigation {
public:
    virtual ~Navigation() = default;

    // Shows the destination.
    virtual void go(const Destination& to) = 0;
    // Shows the destination, replacing the current screen when `replace` is set. By default `replace` is
    // ignored and the call is go(to).
    virtual void go(const Destination& to, bool replace);
    virtual App::OpenResult open(const App& app) = 0;
};

inline void Navigation::go(const Destination& to, bool) { go(to); }

}  // namespace tessaline
