#include "Outside/QuorvaneSDK/QVSDKRedaction.h"

#include <algorithm>

namespace outside::quorvanesdk {

namespace {

bool isAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isRecordId(std::string_view run) {
    if (run.size() != 15 && run.size() != 18) return false;
    const bool digit = std::any_of(run.begin(), run.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool letter = std::any_of(run.begin(), run.end(), [](char c) { return !(c >= '0' && c <= '9'); });
    return digit && letter;
}

}  // namespace

std::string QVSDKRedaction::redact(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        if (!isAlphanumeric(text[index])) {
            result += text[index++];
            continue;
        }
        auto end = index;
        while (end < text.size() && isAlphanumeric(text[end])) ++end;
        const auto run = text.substr(index, end - index);
        result += isRecordId(run) ? std::string_view(kRecordIdReplacement) : run;
        index = end;
    }
    return result;
}

}  // namespace outside::quorvanesdk
