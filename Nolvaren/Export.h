// Marks what the Nolvaren library exports: the library is built with hidden visibility, so only
// declarations marked NOLVAREN_EXPORT are visible to other libraries and to tests.
//
// Thread safety: a macro only.
#pragma once

#define NOLVAREN_EXPORT __attribute__((visibility("default")))
