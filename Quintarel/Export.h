// Marks what the Quintarel library exports: the library is built with hidden visibility, so only
// declarations marked QUINTAREL_EXPORT (classes, with their vtables and typeinfo, and free functions) are
// visible to other libraries and to tests.
//
// Thread safety: a macro only.
#pragma once

#define QUINTAREL_EXPORT __attribute__((visibility("default")))
