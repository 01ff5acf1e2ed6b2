// The error a primer or caller may use to say that priming failed. The aggregator itself never raises
// it. All values are equal and hash alike.
//
// Thread safety: an immutable value.
#pragma once

#include "Almsbury/Export.h"
#include "Platform/Foundation/Error.h"

#include <cstddef>
#include <functional>

namespace almsbury {

class ALMSBURY_EXPORT DestinationPrimerAggregatorError : public platform::foundation::Error {
public:
    enum class Code { primingFailure };

    explicit DestinationPrimerAggregatorError(Code code = Code::primingFailure) : code_(code) {}

    Code code() const { return code_; }
    std::string description() const override { return "primingFailure"; }
    bool operator==(const DestinationPrimerAggregatorError& other) const { return code_ == other.code_; }

private:
    Code code_;
};

}  // namespace almsbury

template <>
struct ALMSBURY_EXPORT std::hash<almsbury::DestinationPrimerAggregatorError> {
    std::size_t operator()(const almsbury::DestinationPrimerAggregatorError& error) const noexcept {
        return static_cast<std::size_t>(error.code());
    }
};
