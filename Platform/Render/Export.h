// Marks what the Platform/Render library exports: the library is built with hidden visibility, so only
// declarations marked PLATFORM_RENDER_EXPORT (classes with their vtables and typeinfo, free functions) are
// visible to other libraries and to tests.
//
// Thread safety: a macro only.
#pragma once

#define PLATFORM_RENDER_EXPORT __attribute__((visibility("default")))
