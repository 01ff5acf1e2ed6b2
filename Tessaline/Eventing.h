// Tags named usage events, optionally with attributes (a JSON object from text keys to values of any
// kind). The host offers no implementation today and passes this capability empty.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Platform/Foundation/JSONFwd.h"
#include "Tessaline/Export.h"

#include <string>

namespace tessaline {

class TESSALINE_EXPORT Eventing {
public:
    virtual ~Eventing() = default;

    virtual void tagEvent(const std::string& name) = 0;
    // REQUIRES: attributes is a JSON object.
    virtual void tagEvent(const std::string& name, const platform::foundation::JSON& attributes) = 0;
};

}  // namespace tessaline
