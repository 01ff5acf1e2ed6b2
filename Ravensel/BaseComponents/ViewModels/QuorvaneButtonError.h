// Why a layout button cannot be made: its node lacks a text "id" or "label", or the context holds no button
// handler. The adapter then renders nothing for the node.
//
// Thread safety: an immutable value.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Ravensel/Export.h"

#include <cstdint>
#include <string>

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneButtonError : public platform::foundation::Error {
public:
    enum class Code : std::uint8_t { missingRequiredProperty };

    explicit QuorvaneButtonError(Code code = Code::missingRequiredProperty) : code_(code) {}

    Code code() const { return code_; }
    std::string description() const override { return "missingRequiredProperty"; }
    bool operator==(const QuorvaneButtonError& other) const { return code_ == other.code_; }

private:
    Code code_;
};

}  // namespace ravensel
