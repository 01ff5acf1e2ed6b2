// Marks what the Tarvelle/Outside/Quenmarsh library exports: the library is built with hidden visibility, so only
// declarations marked OUTSIDE_QUENMARSH_EXPORT are visible to other libraries and to tests.
//
// Thread safety: a macro only.
#pragma once

#define OUTSIDE_QUENMARSH_EXPORT __attribute__((visibility("default")))
