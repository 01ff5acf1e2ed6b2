/*
 * Builds plugin errors through two named factories, each pairing a kind with one string, and
 * renders that pair as text.
 */
#include "Tessaline/PluginError.h"

#include <utility>

namespace tessaline {

PluginError::PluginError(Kind kind, std::string payload) : kind_(kind), payload_(std::move(payload)) {}

PluginError PluginError::missingRequiredAPI(std::string capability) {
    return PluginError(Kind::missingRequiredAPI, std::move(capability));
}

PluginError PluginError::requirementsNotMet(std::string reason) {
    return PluginError(Kind::requirementsNotMet, std::move(reason));
}

std::string PluginError::description() const {
    switch (kind_) {
        case Kind::missingRequiredAPI: return "missingRequiredAPI(\"" + payload_ + "\")";
        case Kind::requirementsNotMet: return "requirementsNotMet(reason: \"" + payload_ + "\")";
    }
    // Reached only if kind_ holds no listed value; without it, control could run off the end of a
    // non-void function.
    return {};
}

}  // namespace tessaline
