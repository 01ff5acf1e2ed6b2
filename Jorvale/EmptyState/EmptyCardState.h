// Whether a home card shows its normal content or a message in its place, and which message.
//
// Thread safety: a value; any thread.
#pragma once

#include <cstdint>

namespace jorvale {

enum class EmptyCardState : uint8_t {
    empty,         // nothing to show: the empty message
    error,         // an error in place of the content: the error message
    unconfigured,  // the user has not chosen what the card shows: the unconfigured message
    none           // the normal content
};

}  // namespace jorvale
