// Why the draft queue gave no ProcessActionResult: its promise resolved with a value that is none of
// the results (`decodingPromiseError`, with the decoding error), it was rejected (`promiseRejection`,
// with the rejection's "error" text), or the worker could not answer at all (`workerUnavailable`: the
// context is gone or the promise was dropped unsettled). `errorEncodingRequest` is kept for callers
// that encode requests for the queue.
//
// Thread safety: immutable once made.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/Error.h"

#include <string>

namespace dastrel {

class DASTREL_EXPORT DraftQueueNativeError : public platform::foundation::Error {
public:
    enum class Kind { decodingPromiseError, errorEncodingRequest, promiseRejection, workerUnavailable };

    static DraftQueueNativeError decodingPromiseError(platform::foundation::ErrorPtr error) {
        return DraftQueueNativeError(Kind::decodingPromiseError, std::move(error), {});
    }
    static DraftQueueNativeError errorEncodingRequest(platform::foundation::ErrorPtr error) {
        return DraftQueueNativeError(Kind::errorEncodingRequest, std::move(error), {});
    }
    static DraftQueueNativeError promiseRejection(std::string message) {
        return DraftQueueNativeError(Kind::promiseRejection, nullptr, std::move(message));
    }
    static DraftQueueNativeError workerUnavailable() {
        return DraftQueueNativeError(Kind::workerUnavailable, nullptr, "The worker's draft queue is unavailable");
    }

    // The payload's text: the carried error's description or the rejection message.
    std::string description() const override {
        if (error) return error->description();
        return message;
    }

    Kind kind;
    // The carried error of decodingPromiseError and errorEncodingRequest.
    platform::foundation::ErrorPtr error;
    // The message of promiseRejection and workerUnavailable.
    std::string message;

private:
    DraftQueueNativeError(Kind kind, platform::foundation::ErrorPtr error, std::string message)
        : kind(kind), error(std::move(error)), message(std::move(message)) {}
};

}  // namespace dastrel
