/*
 * Pairs each failure kind with a text payload through one factory per kind, and turns the pair
 * back into prefixed text.
 */
#include "Dastrel/Sources/Core/DraftManagerNativeError.h"

namespace dastrel {

// The constructor is private, so outside code picks the kind by choosing a factory.
DraftManagerNativeError DraftManagerNativeError::decodingPromiseError(std::string decodingError) {
    return DraftManagerNativeError(Code::decodingPromiseError, std::move(decodingError));
}

DraftManagerNativeError DraftManagerNativeError::errorEncodingRequest(std::string error) {
    return DraftManagerNativeError(Code::errorEncodingRequest, std::move(error));
}

DraftManagerNativeError DraftManagerNativeError::promiseRejection(std::string reason) {
    return DraftManagerNativeError(Code::promiseRejection, std::move(reason));
}

DraftManagerNativeError DraftManagerNativeError::unknownError(std::string message) {
    return DraftManagerNativeError(Code::unknownError, std::move(message));
}

std::string DraftManagerNativeError::description() const {
    // With no default label, compilers that warn on unhandled enumerators can flag a newly added
    // code.
    switch (code_) {
        case Code::decodingPromiseError: return "decodingPromiseError: " + payload_;
        case Code::errorEncodingRequest: return "errorEncodingRequest: " + payload_;
        case Code::promiseRejection: return "promiseRejection: " + payload_;
        case Code::unknownError: return "unknownError: " + payload_;
    }
    // Reached only if code_ holds a value outside the four enumerators.
    return payload_;
}

}  // namespace dastrel
