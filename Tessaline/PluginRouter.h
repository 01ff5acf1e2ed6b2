// A plugin's destination rewriter: turns a destination into another one to go to instead.
//
// Thread safety: called on the main thread.
#pragma once

#include "Tessaline/Destination.h"
#include "Tessaline/Export.h"

namespace tessaline {

class TESSALINE_EXPORT PluginRouter {
public:
    virtual ~PluginRouter() = default;

    // Whether this router rewrites `destination`.
    virtual bool canRoute(const Destination& destination) = 0;
    // The destination to go to instead; nothing when this router does not rewrite `destination`.
    virtual AnyDestination route(const Destination& destination) = 0;
};

}  // namespace tessaline
