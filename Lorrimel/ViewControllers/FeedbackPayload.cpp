/*
 * Formats the feedback values as plain text for a mail body, with the related options quoted and
 * escaped by two local helpers.
 */
#include "Lorrimel/ViewControllers/FeedbackPayload.h"

#include <cstdio>

namespace lorrimel {

namespace {

std::string escapedOption(const std::string& option) {
    std::string text = "\"";
    for (const char c : option) {
        // The unsigned value keeps UTF-8 bytes above 127 from appearing negative and being escaped
        // as control characters where char is signed.
        const auto code = static_cast<unsigned char>(c);
        switch (c) {
            case '"': text += "\\\""; break;
            case '\'': text += "\\'"; break;
            case '\\': text += "\\\\"; break;
            case '\n': text += "\\n"; break;
            case '\r': text += "\\r"; break;
            case '\t': text += "\\t"; break;
            case '\0': text += "\\0"; break;
            default:
                if (code < 32 || code == 127) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u{%02x}", code);
                    text += escaped;
                } else {
                    text += c;
                }
        }
    }
    return text + "\"";
}

// An empty vector gives "[]".
std::string optionList(const std::vector<std::string>& options) {
    std::string text = "[";
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (i > 0) text += ", ";
        text += escapedOption(options[i]);
    }
    return text + "]";
}

}  // namespace

std::string FeedbackPayload::toEmailText() const {
    // A missing intention leaves its label with nothing after it.
    return "** MOBILE FEEDBACK CONTEXT **\n"
           "Comment Text: " + commentText + "\n" +
           "Intention: " + intention.value_or("") + "\n" +
           "Related Options: " + optionList(relatedOptions) + "\n" +
           "Contact for research: " + contactForResearch;
}

}  // namespace lorrimel
