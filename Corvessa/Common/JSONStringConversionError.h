// Why `toJSONString` could not turn a value into JSON text: its encoding failed, or a text in it is not
// valid UTF-8. Its description is "Conversion to JSON string failed!".
//
// Thread safety: an immutable value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace corvessa {

class CORVESSA_EXPORT JSONStringConversionError : public platform::foundation::Error {
public:
    std::string description() const override { return "Conversion to JSON string failed!"; }
};

}  // namespace corvessa
