// How typing into a field meets what it holds: after it, as keys typed into the field, or in its place.
//
// Thread safety: a plain value.
#pragma once

namespace testsupport {

enum class Typing {
    append,   // after it, as keys typed into the field
    replace,  // in its place: the field is emptied first
};

}  // namespace testsupport
