// Marks what the Tarvelle library exports: the library is built with hidden visibility, so only
// declarations marked TARVELLE_EXPORT (classes, with their vtables and typeinfo, and free functions) are
// visible to the host program and to tests.
//
// Thread safety: a macro only.
#pragma once

#define TARVELLE_EXPORT __attribute__((visibility("default")))
