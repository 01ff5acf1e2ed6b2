// Why the object metadata service could not be created: its platform API lacks the network, the cache
// or the logger (`requiredAPI`). Two values are always equal.
//
// Thread safety: immutable.
#pragma once

#include "Hestrand/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace hestrand {

class HESTRAND_EXPORT HestrandError : public platform::foundation::Error {
public:
    enum class Kind { requiredAPI };

    static HestrandError requiredAPI() { return HestrandError(); }

    Kind kind() const { return Kind::requiredAPI; }
    std::string description() const override;

    bool operator==(const HestrandError&) const { return true; }
};

}  // namespace hestrand
