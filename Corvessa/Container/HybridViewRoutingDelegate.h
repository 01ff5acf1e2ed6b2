// Takes part in a hybrid view controller's routes: may route a page itself, and hears each route start
// and end.
//
// Thread safety: called on the main queue; routeTo's completion may be called from any thread, and only
// its first call counts.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/MHC/PageReferenceRoute.h"
#include "Platform/Foundation/Error.h"

#include <functional>

namespace corvessa {

class HybridViewController;

class CORVESSA_EXPORT HybridViewRoutingDelegate {
public:
    using RouteCompletion = std::function<void(platform::foundation::ErrorPtr)>;

    virtual ~HybridViewRoutingDelegate() = default;

    // True: the delegate routes `route` itself and calls `completion` with the outcome; false: the
    // container routes its page and `completion` is not called.
    virtual bool routeTo(const PageReferenceRoute& route, HybridViewController& from, RouteCompletion completion) = 0;
    virtual void routeDidStart(HybridViewController& viewController, const PageReferenceRoute& route) = 0;
    virtual void routeDidSucceed(HybridViewController& viewController, const PageReferenceRoute& route) = 0;
    virtual void routeDidFail(HybridViewController& viewController, const PageReferenceRoute& route,
                              platform::foundation::ErrorPtr error) = 0;
};

}  // namespace corvessa
