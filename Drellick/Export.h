// Marks what the Drellick library exports: the library is built with hidden visibility, so only
// declarations marked DRELLICK_EXPORT (classes, with their vtables and typeinfo, and free functions) are
// visible to other libraries and to tests.
//
// Thread safety: a macro only.
#pragma once

#define DRELLICK_EXPORT __attribute__((visibility("default")))
