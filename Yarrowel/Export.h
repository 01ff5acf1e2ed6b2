// Marks what the Yarrowel library exports: the library is built with hidden visibility, so only
// declarations marked YARROWEL_EXPORT (classes, with their vtables and typeinfo, and free functions) are
// visible to other libraries and to tests.
//
// Thread safety: a macro only.
#pragma once

#define YARROWEL_EXPORT __attribute__((visibility("default")))
