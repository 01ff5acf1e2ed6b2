/*
 * Stores how a stream ended as a single error pointer, null meaning finished.
 */
#include "Platform/Reactive/Completion.h"

#include <memory>

namespace platform::reactive {

using platform::foundation::ErrorPtr;

Completion::Completion(ErrorPtr error) : error_(std::move(error)) {}

Completion Completion::finished() { return Completion(nullptr); }

Completion Completion::failure(ErrorPtr error) {
    // Without a substitute, a failure given a null error would report itself as finished, since
    // both queries look only at the pointer.
    if (!error) error = std::make_shared<const platform::foundation::GenericError>("unknown error");
    return Completion(std::move(error));
}

bool Completion::isFinished() const { return error_ == nullptr; }

bool Completion::isFailure() const { return error_ != nullptr; }

const ErrorPtr& Completion::error() const { return error_; }

}  // namespace platform::reactive
