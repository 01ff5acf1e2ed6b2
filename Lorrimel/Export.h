// Marks what the Lorrimel library exports: the library is built with hidden visibility, so only
// declarations marked LORRIMEL_EXPORT are visible to other libraries and to tests.
//
// Thread safety: a macro only.
#pragma once

#define LORRIMEL_EXPORT __attribute__((visibility("default")))
