// What a Send of the feedback composer writes first into the mail body: the comment, the intent, the
// related options and the consent, one per line under the heading "** MOBILE FEEDBACK CONTEXT **".
//
// Thread safety: a value type.
#pragma once

#include "Lorrimel/Export.h"

#include <optional>
#include <string>
#include <vector>

namespace lorrimel {

struct LORRIMEL_EXPORT FeedbackPayload {
    std::optional<std::string> intention;
    std::vector<std::string> relatedOptions;
    std::string commentText;
    std::string contactForResearch;  // "true" or "false"

    // The body's first part. The options are written as a list of quoted texts ("[\"A\", \"B\"]") in which
    // quotes, apostrophes and backslashes are escaped with a backslash, line feed, carriage return, tab and
    // NUL become \n, \r, \t and \0, and any other control character \u{XX}; the consent line ends the text
    // without a line feed.
    std::string toEmailText() const;
};

}  // namespace lorrimel
