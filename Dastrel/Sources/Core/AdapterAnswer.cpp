/*
 * Turns an adapter's answer into one AdapterResult: a finished result passes through, while a text
 * is parsed as JSON and mapped by DataService.
 */
#include "Dastrel/Sources/Core/AdapterAnswer.h"

#include "Dastrel/Sources/Core/DataService.h"
#include "Dastrel/Sources/Core/DataServiceError.h"

namespace dastrel {

AdapterAnswer AdapterAnswer::text(std::optional<std::string> answerText) {
    return AdapterAnswer(Text{std::move(answerText)});
}

const std::string* AdapterAnswer::answerText() const {
    const auto* text = std::get_if<Text>(&answer_);
    return text && text->text ? &*text->text : nullptr;
}

// Callable on an rvalue only, because a stored result is moved out.
AdapterResult AdapterAnswer::result() && {
    if (auto* result = std::get_if<AdapterResult>(&answer_)) return std::move(*result);
    const auto* text = answerText();
    auto emptySuccess = AdapterResult::success(platform::foundation::JSON::object());
    // A missing text counts as success with an empty object. An empty string is still parsed.
    if (!text) return emptySuccess;
    auto json = platform::foundation::parseJSON(*text);
    if (!json) return AdapterResult::failure(platform::foundation::makeError(DataServiceError::unknown()));
    return DataService::mapResult(std::move(*json), emptySuccess);
}

}  // namespace dastrel
