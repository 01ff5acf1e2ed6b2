// Marks what the Wendrith library exports: the library is built with hidden visibility, so only
// declarations marked WENDRITH_EXPORT are visible to other libraries and to tests.
//
// Thread safety: a macro only.
#pragma once

#define WENDRITH_EXPORT __attribute__((visibility("default")))
