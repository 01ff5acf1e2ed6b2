// Something that runs a method of a worker's draft queue by name, with the arguments as one serialized
// text, and answers with a text result or an error text.
//
// Thread safety: implementations accept calls from any thread and may answer from any thread.
#pragma once

#include "Dastrel/Export.h"

#include <functional>
#include <string>

namespace dastrel {

class DASTREL_EXPORT DraftQueueable {
public:
    using TextHandler = std::function<void(const std::string& text)>;

    virtual ~DraftQueueable() = default;

    virtual void callProxyMethod(const std::string& methodName, const std::string& serializedArgsArray,
                                 TextHandler onResult, TextHandler onError) = 0;
};

}  // namespace dastrel
