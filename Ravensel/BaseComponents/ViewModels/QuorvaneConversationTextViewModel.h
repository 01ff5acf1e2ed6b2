// One exchange of a conversation: what the user wrote and what the assistant answered, each absent until
// set. Every write is announced (objectWillChange), so a view that shows it rebuilds.
//
// Thread safety: main thread.
#pragma once

#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Ravensel/Export.h"

#include <optional>
#include <string>

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneConversationTextViewModel : public platform::reactive::ObservableObject {
public:
    QuorvaneConversationTextViewModel(std::optional<std::string> inputText, std::optional<std::string> outputText)
        : inputText(*this, std::move(inputText)), outputText(*this, std::move(outputText)) {}

    platform::reactive::Published<std::optional<std::string>> inputText;
    platform::reactive::Published<std::optional<std::string>> outputText;
};

}  // namespace ravensel
