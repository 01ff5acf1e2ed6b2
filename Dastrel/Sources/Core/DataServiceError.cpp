/*
 * Pairs each failure code with its payload through the factories and words the pair in
 * description(). Only the two adapter failures carry text; the others are built with an empty
 * payload, so their wording is fixed.
 */
#include "Dastrel/Sources/Core/DataServiceError.h"

#include "Platform/Foundation/JSON.h"

namespace dastrel {

DataServiceError DataServiceError::executeAdapter(std::string message) {
    return DataServiceError(Code::executeAdapter, std::move(message));
}

DataServiceError DataServiceError::executeAdapterJSON(std::string json) {
    return DataServiceError(Code::executeAdapterJSON, std::move(json));
}

DataServiceError DataServiceError::executeAdapterTimeout() { return DataServiceError(Code::executeAdapterTimeout, {}); }

DataServiceError DataServiceError::binaryStoreUnavailable() {
    return DataServiceError(Code::binaryStoreUnavailable, {});
}

DataServiceError DataServiceError::unknown() { return DataServiceError(Code::unknown, {}); }

std::string DataServiceError::description() const {
    switch (code_) {
        case Code::executeAdapter:
        // Both adapter codes share one wording: a payload of "no access" reads "executeAdapter
        // error - no access", and a JSON payload is appended unparsed.
        case Code::executeAdapterJSON: return "executeAdapter error - " + payload_;
        case Code::executeAdapterTimeout: return "executeAdapter error - .executeAdapterTimeout";
        case Code::binaryStoreUnavailable: return "data service error - .binaryStoreUnavailable";
        case Code::unknown: return "executeAdapter error - .unknown";
    }
    // Reached only if code_ holds none of the declared values.
    return "executeAdapter error - .unknown";
}

}  // namespace dastrel
