// The measured size of the draft-error drawer's rows: each row reports its size, and the sizes add up,
// with the 5-point spacing between rows counted once per added row.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/UI/Geometry.h"

namespace nolvaren {

struct SizePreferenceKey {
    using Value = platform::ui::Size;

    // The spacing between two message rows.
    static constexpr double ERROR_TEXT_BUFFER = 5;

    static Value defaultValue() { return {}; }
    static void reduce(Value& accumulated, const Value& next) {
        accumulated.width += next.width;
        accumulated.height += next.height + ERROR_TEXT_BUFFER;
    }
};

}  // namespace nolvaren
