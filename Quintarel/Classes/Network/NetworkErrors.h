// The error of a network exchange that ended with neither an answer body nor an error.
//
// Thread safety: immutable.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Quintarel/Export.h"

#include <string>

namespace quintarel {

class QUINTAREL_EXPORT NetworkErrors : public platform::foundation::Error {
public:
    enum class Kind { noData };

    static NetworkErrors noData() { return NetworkErrors(); }
    Kind kind() const { return Kind::noData; }
    std::string description() const override;
};

}  // namespace quintarel
