// Failures of a provider of the worker's data-library objects. Two errors are equal when they have the
// same case and payload. Nothing in the system raises one; it is declared for providers outside it.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace dastrel {

class DASTREL_EXPORT WireProviderError : public platform::foundation::Error {
public:
    enum class Kind { jsException, missingJSObject, loadingError, wiresNotFound };

    static WireProviderError jsException(std::string message) { return {Kind::jsException, std::move(message)}; }
    static WireProviderError missingJSObject(std::string name) { return {Kind::missingJSObject, std::move(name)}; }
    static WireProviderError loadingError() { return {Kind::loadingError, {}}; }
    static WireProviderError wiresNotFound() { return {Kind::wiresNotFound, {}}; }

    Kind kind() const { return kind_; }
    // The text of jsException and missingJSObject; empty for the other cases.
    const std::string& payload() const { return payload_; }
    std::string description() const override;

    bool operator==(const WireProviderError& other) const { return kind_ == other.kind_ && payload_ == other.payload_; }

private:
    WireProviderError(Kind kind, std::string payload) : kind_(kind), payload_(std::move(payload)) {}
    Kind kind_;
    std::string payload_;
};

}  // namespace dastrel
