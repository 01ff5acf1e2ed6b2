/*
 * Passes every piece of text, from the constructor or append(), through add(), which keeps the run
 * list merged and free of empty runs.
 */
#include "Platform/UI/AttributedString.h"

namespace platform::ui {

AttributedString::AttributedString(std::string text, TextAttributes attributes) {
    add({std::move(text), std::move(attributes)});
}

AttributedString& AttributedString::append(const AttributedString& other) {
    const auto runs = other.runs_;  // `other` may be this text
    for (const auto& run : runs) add(run);
    return *this;
}

std::string AttributedString::string() const {
    std::string text;
    for (const auto& run : runs_) text += run.text;
    return text;
}

void AttributedString::add(const AttributedRun& run) {
    if (run.text.empty()) return;
    // Comparing with the last run is enough, as runs join only at the end: "ab" then "c" with
    // equal attributes becomes "abc".
    if (!runs_.empty() && runs_.back().attributes == run.attributes) {
        runs_.back().text += run.text;
        return;
    }
    runs_.push_back(run);
}

}  // namespace platform::ui
