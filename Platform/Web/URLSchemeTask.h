// One request of a web page for a URL whose scheme a URLSchemeHandler serves: the handler reads the URL
// and answers the task once, with the bytes and their MIME type or with an error.
//
// The web view may stop a task before it is answered (its page goes away or loads another document);
// a stopped task takes no answer. Answers after the first one are ignored.
//
// Thread safety: every member may be called from any thread; the web view receives the answer on the
// main thread.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Web/Export.h"

#include <optional>
#include <string>

namespace platform::web {

class PLATFORM_WEB_EXPORT URLSchemeTask {
public:
    virtual ~URLSchemeTask() = default;

    // The address the page asked for; nothing when the engine's text is not a valid URL.
    virtual std::optional<foundation::URL> requestURL() const = 0;

    // True once the web view has stopped the task. Another thread may stop it right after a false
    // answer; the task then drops the answer itself.
    virtual bool isStopped() const = 0;

    // Answers with status 200, `data` as the whole body (its size as the content length) and `mimeType`
    // as the content type; the task is then finished.
    virtual void finish(foundation::Data data, std::string mimeType) = 0;

    // Answers with a load failure carrying the error's description.
    virtual void fail(const foundation::Error& error) = 0;
};

}  // namespace platform::web
