// The error of writing a free JSON value that JSON cannot hold (a host object put into a
// FreeJSONObject or FreeJSONArray). It carries the message "Invalid JSON value", the coding path of
// the value and the value itself.
//
// Thread safety: immutable once made.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/UVM/JSONCodingKeys.h"
#include "Platform/Foundation/Error.h"

#include <any>
#include <string>
#include <vector>

namespace kestrimo {

class KESTRIMO_EXPORT EncodingError : public platform::foundation::Error {
public:
    static constexpr const char* kInvalidValueMessage = "Invalid JSON value";

    // An invalidValue error for `value` at `codingPath`.
    EncodingError(std::any value, std::vector<JSONCodingKeys> codingPath);

    const std::any& value() const { return value_; }
    const std::vector<JSONCodingKeys>& codingPath() const { return codingPath_; }
    const std::string& debugDescription() const { return debugDescription_; }
    std::string description() const override;

private:
    std::any value_;
    std::vector<JSONCodingKeys> codingPath_;
    std::string debugDescription_ = kInvalidValueMessage;
};

}  // namespace kestrimo
