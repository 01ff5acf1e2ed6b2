// The user's answer to the enjoyment prompt.
//
// Thread safety: a value type.
#pragma once

namespace lorrimel {

enum class FeedbackAlertSelection { Yes, No };

}  // namespace lorrimel
