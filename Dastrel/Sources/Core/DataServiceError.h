// The data service's own failures, with their fixed descriptions ("executeAdapter error - ...",
// "data service error - .binaryStoreUnavailable").
//
// Thread safety: an immutable value.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace dastrel {

class DASTREL_EXPORT DataServiceError : public platform::foundation::Error {
public:
    enum class Code { executeAdapter, executeAdapterJSON, executeAdapterTimeout, binaryStoreUnavailable, unknown };

    static DataServiceError executeAdapter(std::string message);
    static DataServiceError executeAdapterJSON(std::string json);
    static DataServiceError executeAdapterTimeout();
    static DataServiceError binaryStoreUnavailable();
    static DataServiceError unknown();

    Code code() const { return code_; }
    // The message or JSON text of executeAdapter and executeAdapterJSON; empty otherwise.
    const std::string& payload() const { return payload_; }

    std::string description() const override;

    bool operator==(const DataServiceError& other) const { return code_ == other.code_ && payload_ == other.payload_; }

private:
    DataServiceError(Code code, std::string payload) : code_(code), payload_(std::move(payload)) {}

    Code code_;
    std::string payload_;
};

}  // namespace dastrel
