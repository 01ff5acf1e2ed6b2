// ActionModel::coloredImage(), beside the drawing it uses.
#include "Platform/UI/Application.h"
#include "Platform/UI/ImageCodec.h"
#include "Yarrowel/Configuration/HexValue.h"
#include "Yarrowel/Images/ImageDrawing.h"
#include "Yarrowel/Models/ActionModel.h"

namespace yarrowel {

// Recolours the decoded picture in the action's own colour at the main screen's scale. Gives none
// when bytes or colour are missing or unreadable; unlike the icon pair, it does not fall back to
// the accent colour.
std::optional<platform::ui::Image> ActionModel::coloredImage() const {
    if (!imageData_) return std::nullopt;
    const double scale = platform::ui::Application::shared().mainScreen().scale;
    auto decoded = platform::ui::ImageCodec::decode(*imageData_);
    if (!primaryColor_) return std::nullopt;
    auto color = colorFromHexValue(*primaryColor_);
    if (!color || !decoded) return std::nullopt;
    return tintedImage(*decoded, *color, scale);
}

}  // namespace yarrowel
