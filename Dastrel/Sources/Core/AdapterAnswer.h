// One answer to an invoke as the data service hands it over before mapping it: a result made already
// (a failure, a timeout, an answer relayed by another service) or the library's answer as JSON text,
// not yet read. A caller that reads answers as something other than JSON reads the text once itself;
// result() gives what an AdapterCallback receives for the same answer.
//
// Thread safety: a value type.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/AdapterResult.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace dastrel {

class DASTREL_EXPORT AdapterAnswer {
public:
    explicit AdapterAnswer(AdapterResult result) : answer_(std::move(result)) {}
    // The library's answer text; nothing when it gave no answer. An answer that cannot be read as text is
    // a failure made already, not an answer without text.
    static AdapterAnswer text(std::optional<std::string> answerText);

    // The answer text when this answer is the library's text.
    const std::string* answerText() const;
    // The result made, or the mapping of the text's object (DataService::mapResult); an empty success
    // for no text or text that is not a JSON object. A text that parseJSON refuses (data nested deeper
    // than kMaxJSONDepth) gives the failure DataServiceError::unknown: the library did answer, and an
    // empty success would pass for an answer that found nothing.
    AdapterResult result() &&;

private:
    struct Text {
        std::optional<std::string> text;
    };
    explicit AdapterAnswer(Text text) : answer_(std::move(text)) {}

    std::variant<AdapterResult, Text> answer_;
};

using AdapterAnswerCallback = std::function<void(AdapterAnswer)>;

}  // namespace dastrel
