// The SDK's redaction of log text: record ids become "recordID" before a text is logged.
//
// A record id is a run of exactly 15 or 18 ASCII letters and digits, bounded by characters that are
// neither, holding at least one letter and one digit (so plain words and numbers stay).
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"

#include <string>
#include <string_view>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVSDKRedaction {
public:
    QVSDKRedaction() = delete;

    static constexpr const char* kRecordIdReplacement = "recordID";

    // `text` with every record id replaced by kRecordIdReplacement.
    static std::string redact(std::string_view text);
};

}  // namespace outside::quorvanesdk
