/*
 * Maps a writing script to the name of its engine language data, and such a name back to a
 * two-letter tag.
 */
#include "Platform/TextRecognition/TextRecognizerOptions.h"

#include <array>
#include <utility>

namespace platform::textrecognition {

namespace {

// Each name languageData() returns needs a row here, or languageTag() gives nothing for it.
constexpr std::array<std::pair<const char*, const char*>, 5> kLanguageTags = {
    {{"eng", "en"}, {"chi_sim", "zh"}, {"hin", "hi"}, {"jpn", "ja"}, {"kor", "ko"}}};

}  // namespace

std::string languageData(RecognitionScript script) {
    switch (script) {
        case RecognitionScript::latin: return "eng";
        case RecognitionScript::chinese: return "chi_sim";
        case RecognitionScript::devanagari: return "hin";
        case RecognitionScript::japanese: return "jpn";
        case RecognitionScript::korean: return "kor";
    }
    // Reached only by a value outside the enumerators, which is read as Latin.
    return "eng";
}

std::optional<std::string> languageTag(const std::string& languageData) {
    for (const auto& [data, tag] : kLanguageTags) {
        if (languageData == data) return std::string(tag);
    }
    return std::nullopt;
}

}  // namespace platform::textrecognition
