// Which writing system a recogniser reads, and the engine language data each one needs: Latin "eng",
// Chinese "chi_sim", Devanagari "hin", Japanese "jpn", Korean "kor".
//
// Thread safety: values.
#pragma once

#include "Platform/TextRecognition/Export.h"

#include <optional>
#include <string>

namespace platform::textrecognition {

enum class RecognitionScript { latin, chinese, devanagari, japanese, korean };

struct PLATFORM_TEXTRECOGNITION_EXPORT TextRecognizerOptions {
    RecognitionScript script = RecognitionScript::latin;
};

// The engine language data for `script` ("eng", "chi_sim", "hin", "jpn" or "kor").
PLATFORM_TEXTRECOGNITION_EXPORT std::string languageData(RecognitionScript script);
// The two-letter language tag of engine language data ("en", "zh", "hi", "ja", "ko"); nothing for data
// this layer does not know.
PLATFORM_TEXTRECOGNITION_EXPORT std::optional<std::string> languageTag(const std::string& languageData);

}  // namespace platform::textrecognition
