/*
 * Draws an action's icon pair from the first picture it can get. actionBarImage() tries the
 * action's bytes, then a fetch, then settles for the empty image, and passes the outcome to
 * makePair(), which picks disc colour and picture size and draws both icons from one scaled copy.
 * The canvas side is read before the fetch and carried along, because the answer may arrive on a
 * thread where the device must not be read.
 */
#include "Yarrowel/Images/ActionBarImageUtil.h"

#include "Platform/UI/Application.h"
#include "Platform/UI/GraphicsImageRenderer.h"
#include "Platform/UI/ImageCodec.h"
#include "Yarrowel/Configuration/HexValue.h"
#include "Yarrowel/Images/ImageDrawing.h"

namespace yarrowel {

namespace ui = platform::ui;

namespace {

// The picture scaled once to the size both icons draw it at, so that recolouring and drawing work on the
// pixels that show rather than on the whole source bitmap; the empty picture as it is.
ui::Image atDrawnSize(const ui::Image& picture, ui::Size size, double scale) {
    if (!picture.hasBitmap()) return picture;
    auto scaled = ui::GraphicsImageRenderer(size, scale).image([&](ui::GraphicsContext& context) {
        context.draw(picture, {{0, 0}, size});
    });
    return scaled.value_or(picture);
}

ActionBarImage makePair(const ActionModel& action, const YarrowelAppearance& appearance, const ui::Image& picture,
                        double scale, double side) {
    // The accent stays in place when the action has no colour or its colour string does not parse.
    std::optional<ui::Color> discColor = appearance.defaultColor;
    if (action.primaryColor()) {
        if (auto parsed = colorFromHexValue(*action.primaryColor())) discColor = parsed;
    }
    ui::Size pictureSize{16, 16};
    // With neither size given, the picture is drawn at 32 by 32 and the normal icon loses its
    // disc, even if the action has a colour. One size alone is enough for the 16-point picture on
    // a disc.
    if (!action.iconWidth() && !action.iconHeight()) {
        pictureSize = {32, 32};
        discColor.reset();
    }
    const ui::Image drawn = atDrawnSize(picture, pictureSize, scale);
    // Tinting gives none for a picture without a bitmap; the picture is then used as it is.
    const ui::Image recoloured = tintedImage(drawn, appearance.defaultColor, scale).value_or(drawn);
    const ui::Size canvas{side, side};
    const ui::Point center{side / 2, side / 2};
    return {circledIconImage(drawn, discColor, pictureSize, canvas, center, scale),
            circledIconImage(recoloured, ui::Color::white(), pictureSize, canvas, center, scale)};
}

}  // namespace

double ActionBarImageUtil::canvasSide() {
    return ui::Application::shared().currentDevice().idiom == ui::Idiom::pad ? 36 : 32;
}

void ActionBarImageUtil::actionBarImage(const ActionModel& action, std::shared_ptr<const YarrowelAppearance> appearance,
                                        const std::shared_ptr<YarrowelImageProvider>& imageProvider, double scale,
                                        std::function<void(ActionBarImage)> completion) {
    const double side = canvasSide();
    if (action.imageData()) {
        // Bytes that do not decode fall through to the fetch instead of ending the search.
        if (auto decoded = ui::ImageCodec::decode(*action.imageData())) {
            completion(makePair(action, *appearance, *decoded, scale, side));
            return;
        }
    }
    if (!action.iconUrl() || !imageProvider) {
        completion(makePair(action, *appearance, ui::Image(), scale, side));
        return;
    }
    // The callback holds its own copy of the action and a share of the appearance, so a late
    // answer does not depend on the caller's objects.
    imageProvider->image(
        *action.iconUrl(), "action_bar_image_key_" + action.apiName(),
        [action, appearance, scale, side, completion = std::move(completion)](std::optional<ui::Image> fetched) {
            completion(makePair(action, *appearance, fetched.value_or(ui::Image()), scale, side));
        });
}

}  // namespace yarrowel
