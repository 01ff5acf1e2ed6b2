// The error of a layout document that lacks a required member. Its one case, missingRequiredKey,
// carries the text "definition" whichever of the required members of a root or a view is missing or
// null; the text does not name the member.
//
// Thread safety: immutable once made.
#pragma once

#include "Kestrimo/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>
#include <utility>

namespace kestrimo {

class KESTRIMO_EXPORT UVMError : public platform::foundation::Error {
public:
    enum class Kind { missingRequiredKey };

    static UVMError missingRequiredKey(std::string key) { return UVMError(std::move(key)); }

    Kind kind() const { return Kind::missingRequiredKey; }
    // The text carried by missingRequiredKey.
    const std::string& key() const { return key_; }
    // "missingRequiredKey(<key>)".
    std::string description() const override { return "missingRequiredKey(" + key_ + ")"; }

    bool operator==(const UVMError& other) const { return key_ == other.key_; }

private:
    explicit UVMError(std::string key) : key_(std::move(key)) {}
    std::string key_;
};

}  // namespace kestrimo
