// Why a record could not be turned into the dictionary form of a store entry: it encodes to a JSON value
// that is not an object. It carries no message of its own: its description is the platform's generic
// error text.
//
// Thread safety: immutable.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Tarvelle/Export.h"

namespace tarvelle {

class TARVELLE_EXPORT VSDKEncodingError : public platform::foundation::Error {
public:
    enum class Kind { unableToEncodeAsDictionary };

    explicit VSDKEncodingError(Kind kind = Kind::unableToEncodeAsDictionary) : kind_(kind) {}

    Kind kind() const { return kind_; }
    std::string description() const override;

    bool operator==(const VSDKEncodingError&) const = default;

private:
    Kind kind_;
};

}  // namespace tarvelle
