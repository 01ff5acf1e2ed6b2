// A device action as a large button: the action's platform symbol, 60 points square in the design system's
// background colour 61, over its fixed English caption ("Get Directions", "Scan", "Take Photo", "Upload").
//
// Thread safety: a value; built and tapped on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/BaseComponents/QVAction.h"
#include "Ravensel/Export.h"

#include <functional>
#include <string>

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneAction final : public platform::declarative::Component {
public:
    QuorvaneAction(QVAction action, std::function<void()> tapAction);

    // The caption of the action.
    std::string getActionText() const;

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const QVAction action;
    const std::function<void()> tapAction;
};

}  // namespace ravensel
