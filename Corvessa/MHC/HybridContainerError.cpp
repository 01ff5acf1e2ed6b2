/*
 * Builds the container's errors through one named factory per kind and turns them into text. Each
 * factory fixes the kind together with its payload, so a kind that carries a text always has one,
 * even if empty.
 */
#include "Corvessa/MHC/HybridContainerError.h"

namespace corvessa {

HybridContainerError HybridContainerError::pageLoadFailed(std::string detail) {
    return HybridContainerError(Kind::pageLoadFailed, std::move(detail));
}

HybridContainerError HybridContainerError::runtimeReportedError(std::string message) {
    return HybridContainerError(Kind::runtimeReportedError, std::move(message));
}

// The payload is absent rather than empty, and equality tells the two apart.
HybridContainerError HybridContainerError::routeFunctionMissing() {
    return HybridContainerError(Kind::routeFunctionMissing, std::nullopt);
}

HybridContainerError HybridContainerError::routeRejected(std::string message) {
    return HybridContainerError(Kind::routeRejected, std::move(message));
}

std::string HybridContainerError::description() const {
    switch (kind_) {
        case Kind::pageLoadFailed: return "The page failed to load: " + payload_.value_or("");
        case Kind::runtimeReportedError: return "The page reported an error: " + payload_.value_or("");
        case Kind::routeFunctionMissing: return "The page has no route function.";
        case Kind::routeRejected: return "The page rejected the route: " + payload_.value_or("");
    }
    // Reached only by a kind outside the enumeration.
    return "";
}

}  // namespace corvessa
