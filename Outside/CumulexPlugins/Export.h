// Marks what the Outside/CumulexPlugins library exports: the library is built with hidden visibility, so only
// declarations marked OUTSIDE_CUMULEX_PLUGINS_EXPORT are visible to other libraries and to tests.
//
// Thread safety: a macro only.
#pragma once

#define OUTSIDE_CUMULEX_PLUGINS_EXPORT __attribute__((visibility("default")))
