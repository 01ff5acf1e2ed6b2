/*
 * Maps a node's "action" text to a QuorvaneAction: body reads the text, passes it through
 * stringToQVAction and hands the result on with an empty tap handler. A missing text and an
 * unknown one both become nullopt, so one check covers both. For example, "upload" draws an action
 * and "Upload" draws nothing.
 */
#include "Ravensel/RVLComponents/RVLAction.h"

#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneAction.h"
#include "Ravensel/Utilities/NodeProperties.h"

namespace ravensel {

namespace d = platform::declarative;

RVLAction::RVLAction(kestrimo::UVMView model) : model(std::move(model)) {}

std::optional<QVAction> RVLAction::stringToQVAction(std::string_view text) {
    if (text == "directions") return QVAction::directions;
    if (text == "scan barcode") return QVAction::barcode;
    if (text == "take photo") return QVAction::camera;
    if (text == "upload") return QVAction::upload;
    return std::nullopt;
}

d::Element RVLAction::body(d::BuildContext&) const {
    const auto text = textProperty(model.properties, "action");
    const auto action = text ? stringToQVAction(*text) : std::nullopt;
    if (!action) return d::Element();
    return d::component<QuorvaneAction>(*action, [] {});
}

}  // namespace ravensel
