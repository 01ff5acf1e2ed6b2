// Why a hybrid container's page is not usable or a route failed: the main frame failed to load, the
// page reported an error of its own, the page has no route function, or the page rejected a route.
//
// Descriptions: "The page failed to load: <detail>", "The page reported an error: <message>", "The page
// has no route function.", "The page rejected the route: <message>". The page's texts are kept as data.
// Equal by case and payload.
//
// Thread safety: an immutable value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Error.h"

#include <optional>
#include <string>

namespace corvessa {

class CORVESSA_EXPORT HybridContainerError : public platform::foundation::Error {
public:
    enum class Kind { pageLoadFailed, runtimeReportedError, routeFunctionMissing, routeRejected };

    static HybridContainerError pageLoadFailed(std::string detail);
    static HybridContainerError runtimeReportedError(std::string message);
    static HybridContainerError routeFunctionMissing();
    static HybridContainerError routeRejected(std::string message);

    Kind kind() const { return kind_; }
    // The load failure's detail or the page's message; none for routeFunctionMissing.
    const std::optional<std::string>& payload() const { return payload_; }

    std::string description() const override;

    bool operator==(const HybridContainerError& other) const {
        return kind_ == other.kind_ && payload_ == other.payload_;
    }

private:
    HybridContainerError(Kind kind, std::optional<std::string> payload) : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_;
    std::optional<std::string> payload_;
};

}  // namespace corvessa
