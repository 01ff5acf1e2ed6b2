// Serves the requests of a web view's pages for one URL scheme (registered with
// WebView::setURLSchemeHandler): the view hands each request to start() as a task, and tells stop()
// when it no longer wants the answer of a task it started.
//
// Thread safety: start() and stop() are called on the main thread; a task may be answered from any
// thread, at once or later.
#pragma once

#include "Platform/Web/Export.h"
#include "Platform/Web/URLSchemeTask.h"

#include <memory>

namespace platform::web {

class PLATFORM_WEB_EXPORT URLSchemeHandler {
public:
    virtual ~URLSchemeHandler() = default;

    // A page asks for `task`'s URL; answer the task once (finish or fail), at once or later.
    virtual void start(std::shared_ptr<URLSchemeTask> task) = 0;

    // The web view stopped `task`: it is already marked stopped and drops any answer.
    virtual void stop(const std::shared_ptr<URLSchemeTask>& task) = 0;
};

}  // namespace platform::web
