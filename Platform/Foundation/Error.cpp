/*
 * Stores the description in the error itself, so the pointer what() returns outlives the call.
 */
#include "Platform/Foundation/Error.h"

namespace platform::foundation {

const char* Error::what() const noexcept {
    try {
        whatText_ = description();
        return whatText_.c_str();
    } catch (...) {
        return "error";
    }
}

}  // namespace platform::foundation
