// Marks what the Platform/Program library exports: the library is built with hidden visibility, so only
// declarations marked PLATFORM_PROGRAM_EXPORT (classes, with their vtables and typeinfo, and free functions) are
// visible to other libraries and to tests.
//
// Thread safety: a macro only.
#pragma once

#define PLATFORM_PROGRAM_EXPORT __attribute__((visibility("default")))
