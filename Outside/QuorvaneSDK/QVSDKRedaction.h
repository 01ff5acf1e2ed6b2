// The SDK's redaction of log text: record ids become "recordID" before a text is logged.
//
// A record id is a run of exactly 15 or 18 ASCII letters and digits, bounded by characters that are
// neither, holding at least one letter and one digit (so plain words and numbers stay).
//
// Thread safety: a pure function; any thread.
#pragma once

#include "Outside/QuorvaneSDK/Export.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace outside::quorvanesdk {

class OUTSIDE_QUORVANE_SDK_EXPORT QVSDKRedaction {
public:
    QVSDKRedaction() = delete;

    static constexpr const char* kRecordIdReplacement = "recordID";

    // `text` with every record id replaced by kRecordIdReplacement.
    static std::string redact(std::string_view text);
    // redact(text).size(), without building the text.
    static std::size_t redactedSize(std::string_view text);
    // The beginning of redact(text): its first `minBytes` bytes at least (all of it when it is shorter), up
    // to the end of a run of letters and digits, so that a cut of it never shows part of a record id.
    static std::string redactedHead(std::string_view text, std::size_t minBytes);
};

}  // namespace outside::quorvanesdk
