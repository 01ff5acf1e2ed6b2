// A declarative pill button: its title as plain text, drawn with PillButtonStyle. A tap runs the action
// when there is one, else does nothing.
//
// Thread safety: a value; bodies are built on the main thread.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/Declarative/Component.h"

#include <functional>
#include <string>

namespace jorvale {

class JORVALE_EXPORT PillButton final : public platform::declarative::Component {
public:
    PillButton(std::string title, std::function<void()> action);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    std::string title_;
    std::function<void()> action_;
};

}  // namespace jorvale
