// The errors of the layout provider and its sources. An error carries no message of its own: its
// description is its case name ("noCMSChannelFound"), which is how log messages write it.
//
// Thread safety: an immutable value.
#pragma once

#include "Kestrimo/Export.h"
#include "Platform/Foundation/Error.h"

#include <cstddef>
#include <functional>
#include <string>

namespace kestrimo {

class KESTRIMO_EXPORT KestrimoError : public platform::foundation::Error {
public:
    enum class Kind {
        fetchUEMFailure,
        decodeUEMFailure,
        noData,
        noUEMFound,
        noNetwork,
        noLogger,
        noCMSChannelFound,
        noCMSChannelContent,
        noCMSChannelContentKey,
        noCMSChannelMobileRenditionData,
        unsupportedDataSource,
    };

    // Implicit, so that a case can stand where an error is expected.
    KestrimoError(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    // The case name.
    std::string description() const override;

    bool operator==(const KestrimoError& other) const { return kind_ == other.kind_; }

private:
    Kind kind_;
};

// The error as a KestrimoError when it is one; nothing otherwise.
KESTRIMO_EXPORT const KestrimoError* asKestrimoError(const platform::foundation::ErrorPtr& error);

}  // namespace kestrimo

template <>
struct KESTRIMO_EXPORT std::hash<kestrimo::KestrimoError> {
    std::size_t operator()(const kestrimo::KestrimoError& error) const noexcept {
        return std::hash<int>{}(static_cast<int>(error.kind()));
    }
};
