// A ready-made panel for a conversation with the assistant: a top bar (close, logo and title, an optional
// Clear button), a scrolling timeline of the view model's layout views (each under a short connector line),
// a row of layout views above the input, and a message field with an optional microphone. Every layout
// view is rendered through UVMMap with `context`. The panel holds no conversation logic: the user's input
// reaches `onUserInput` as one-entry maps, synchronously, on the main thread:
//   {"textChange": <text>}   each change of the field's text;
//   {"textSubmit": <text>}   the field submitted (the text stays in the field);
//   {"microphone": "content"} a tap on the microphone (shown only with voiceInputEnabled).
// The field's text is the panel's own state; the panel never clears it.
//
// Thread safety: a value; built and drawn on the main thread.
#pragma once

#include "Kestrimo/UVM/FreeJSONValue.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/AIComponents/ViewModels/SessionViewModel.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <functional>
#include <memory>

namespace ravensel {

class RAVENSEL_EXPORT AISessionContainer final : public platform::declarative::Component {
public:
    using UserInput = std::function<void(const kestrimo::FreeJSONObject& event)>;

    AISessionContainer(bool showClear, std::shared_ptr<SessionViewModel> viewModel, std::function<void()> onClose,
                       std::function<void()> onClear, UserInput onUserInput, ComponentContext context)
        : showClear(showClear),
          viewModel(std::move(viewModel)),
          onClose(std::move(onClose)),
          onClear(std::move(onClear)),
          onUserInput(std::move(onUserInput)),
          context(std::move(context)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    bool showClear;
    // Off until the host sets it.
    bool voiceInputEnabled = false;
    std::shared_ptr<SessionViewModel> viewModel;
    std::function<void()> onClose;
    std::function<void()> onClear;
    UserInput onUserInput;
    ComponentContext context;

private:
    platform::declarative::Element TopContent() const;
    platform::declarative::Element TimelineContent() const;
    platform::declarative::Element BottomContent(platform::declarative::BuildContext& ctx) const;
    platform::declarative::Element InteractionContent(platform::declarative::BuildContext& ctx) const;
};

}  // namespace ravensel
