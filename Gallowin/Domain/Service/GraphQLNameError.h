// Why a list query was refused before anything was sent: one of its names (object type, field, filter
// key, order field or direction) is not a GraphQL name.
//
// Thread safety: an immutable value.
#pragma once

#include "Gallowin/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace gallowin {

class GALLOWIN_EXPORT GraphQLNameError : public platform::foundation::Error {
public:
    explicit GraphQLNameError(std::string name) : name_(std::move(name)) {}

    // The refused text.
    const std::string& name() const { return name_; }
    // "Invalid GraphQL name: " and the refused text as a string literal.
    std::string description() const override;

private:
    std::string name_;
};

}  // namespace gallowin
