// What the prefetch service asks of the boot manager about static resources: whether to fetch them when
// a run is done, which URLs the module loader found, and a note that a run is about to begin.
//
// Thread safety: the prefetch service calls `prefetchWillBegin` on the worker's queue and the other two
// on its delivery queue; an implementation must accept calls from those queues.
#pragma once

#include <string>
#include <vector>

namespace corvessa {

class StaticResourceOperationDelegate {
public:
    virtual ~StaticResourceOperationDelegate() = default;

    virtual bool shouldPrefetchStaticResources() = 0;
    // The static-resource URL texts found in loaded modules, absolute or relative to the server base URL.
    virtual std::vector<std::string> foundStaticResourceUrls() = 0;
    virtual void prefetchWillBegin() = 0;
};

}  // namespace corvessa
