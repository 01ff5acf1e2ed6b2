// The open presentations of a host, drawn over its tree outermost first: a sheet as a white card rising
// from the bottom to its first detent, an alert as a centred box with its title, message and actions, a
// confirmation dialog as a card of actions at the bottom; each dims what is under it.
#include "Platform/Render/Internal/ElementPainter.h"

#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Render/Internal/Drawing.h"
#include "Platform/UI/Path.h"

#include <cairo.h>

#include <algorithm>

namespace platform::render::internal {

namespace d = platform::declarative;

namespace {

// Paints a host's open presentations in the order the host gives them, so a later one dims and
// covers the earlier ones. Each pass of the loop dims the whole bounds and then takes one of two
// paths. A sheet gets its top from a detent and hands its content tree to drawRoot. Alerts and
// dialogs share the other path, which measures title and message, adds up the box height, and then
// draws background, text and action rows from top to bottom. Measuring has to come before placing,
// because the height decides where the box starts.
constexpr double kSheetGap = 10;
constexpr double kSheetRadius = 10;
constexpr double kAlertWidth = 270;
constexpr double kAlertRadius = 14;
constexpr double kActionHeight = 44;
constexpr double kDialogActionHeight = 57;
constexpr double kPresentationPadding = 16;

const ui::Color& dimming() {
    static const ui::Color color = ui::Color(0, 0, 0, 0.2);
    return color;
}

// The top of a sheet resting at `detent` in `bounds`.
double sheetTop(const d::Detent& detent, ui::Rect bounds, double safeTop) {
    // The tallest a sheet may get; height and fraction detents are cut to it. With bounds 800 high
    // from y 0 and a safeTop of 50 this is 740, so a height of 900 puts the top at 60, the same as
    // large, while a fraction of 0.25 gives 200 and a top at 600.
    const double full = bounds.size.height - safeTop - kSheetGap;
    switch (detent.kind) {
        case d::Detent::Kind::large: return bounds.origin.y + safeTop + kSheetGap;
        case d::Detent::Kind::medium: return bounds.origin.y + bounds.size.height / 2;
        case d::Detent::Kind::height: return bounds.maxY() - std::min(detent.value, full);
        case d::Detent::Kind::fraction: return bounds.maxY() - std::min(detent.value * bounds.size.height, full);
    }
    return bounds.origin.y;
}

}  // namespace

void ElementPainter::drawPresentations(const d::Host& host, ui::Rect bounds, ui::EdgeInsets safeArea) {
    for (const d::PresentationInfo& info : host.presentations()) {
        const d::PresentationHandle handle(host, info);
        // Dimming adds up: under two presentations the tree keeps 0.8 * 0.8 = 0.64 of its
        // brightness.
        fillRect(cairo_, bounds, dimming());
        if (info.kind == d::PresentationInfo::Kind::sheet) {
            const d::Detent detent = info.detents.empty() ? d::Detent::large() : info.detents.front();
            const ui::Rect sheet{{bounds.origin.x, sheetTop(detent, bounds, safeArea.top)},
                                 {bounds.size.width, 0}};
            const ui::Rect card{sheet.origin, {bounds.size.width, bounds.maxY() - sheet.origin.y}};
            addPath(cairo_, ui::Path::roundedRect(card, ui::RectCorners(uint8_t(ui::RectCorners::topLeft) |
                                                                        uint8_t(ui::RectCorners::topRight)),
                                                  {kSheetRadius, kSheetRadius}));
            setColor(cairo_, ui::Color::white());
            cairo_fill(cairo_);
            cairo_save(cairo_);
            cairo_rectangle(cairo_, card.origin.x, card.origin.y, card.size.width, card.size.height);
            cairo_clip(cairo_);
            // The white card runs down to the edge of the bounds, but its content stops above the
            // bottom safe area. A fresh Inherited starts the content from the default font and
            // colours instead of those of the tree underneath.
            drawRoot(handle.content().element(), Inherited{}, card.insetBy({0, 0, safeArea.bottom, 0}));
            cairo_restore(cairo_);
            continue;
        }
        const bool alert = info.kind == d::PresentationInfo::Kind::alert;
        const double width = alert ? kAlertWidth : bounds.size.width - 2 * kSheetGap;
        const double actionHeight = alert ? kActionHeight : kDialogActionHeight;
        TextLook titleLook;
        titleLook.font = alert ? ui::Font::system(17, ui::FontWeight::semibold) : ui::Font::system(13, ui::FontWeight::semibold);
        titleLook.color = alert ? ui::Color::system(ui::SystemColor::label)
                                : ui::Color::system(ui::SystemColor::secondaryLabel);
        titleLook.align = TextAlign::center;
        TextLook messageLook = titleLook;
        messageLook.font = ui::Font::system(13);
        // An alert shows its title whatever titleVisibility says; a dialog needs it to be visible.
        const bool showsTitle = alert || info.titleVisibility == d::TitleVisibility::visible;
        const ui::AttributedString title(showsTitle ? info.title : std::string());
        const ui::AttributedString message(info.message.value_or(""));
        const double textWidth = width - 2 * kPresentationPadding;
        auto& engine = TextEngine::shared();
        const double titleHeight = showsTitle ? engine.measure(title, titleLook, textWidth, {}).height : 0;
        const double messageHeight = info.message ? engine.measure(message, messageLook, textWidth, {}).height : 0;
        const auto actions = handle.actions();
        // Padding above and below the text counts only when there is text, so a dialog with
        // neither title nor message starts with its first action. An alert with a title of 20, a
        // message of 16 and two actions gets a head of 68 and a height of 68 + 88 = 156.
        const double head = titleHeight + messageHeight + (showsTitle || info.message ? 2 * kPresentationPadding : 0);
        const double height = head + actionHeight * double(actions.size());
        // The alert is centred in the whole bounds, safe area included; the dialog keeps kSheetGap
        // above the bottom safe area.
        const ui::Rect box = alert ? placed({width, height}, bounds, 0.5, 0.5)
                                   : ui::Rect{{bounds.origin.x + kSheetGap,
                                               bounds.maxY() - safeArea.bottom - kSheetGap - height},
                                              {width, height}};
        fillRect(cairo_, box, ui::Color::rgb255(242, 242, 242), kAlertRadius);
        const double textX = box.origin.x + kPresentationPadding;
        if (showsTitle) engine.draw(cairo_, title, titleLook, {{textX, box.origin.y + kPresentationPadding}, {textWidth, titleHeight}});
        if (info.message) {
            engine.draw(cairo_, message, messageLook,
                        {{textX, box.origin.y + kPresentationPadding + titleHeight}, {textWidth, messageHeight}});
        }
        double y = box.origin.y + head;
        for (const d::ElementHandle& action : actions) {
            const d::Element& button = action.element();
            fillRect(cairo_, {{box.origin.x, y}, {width, 1 / scale_}}, ui::Color::rgb255(198, 198, 200));
            Inherited look;
            // The kind is tested first so that the button spec is read only from an element that
            // is a button; other elements get the regular weight.
            look.font = ui::Font::system(alert ? 17 : 20, button.kind() == d::ElementKind::button &&
                                                                  button.spec<d::ButtonSpec>().role == d::ButtonRole::cancel
                                                              ? ui::FontWeight::semibold
                                                              : ui::FontWeight::regular);
            const ui::Rect row{{box.origin.x, y}, {width, actionHeight}};
            // The label is measured within the padded width and then centred in the full row, so a
            // short label keeps its own size.
            const ui::Size size = measure(button, look, {width - 2 * kPresentationPadding, actionHeight});
            draw(button, look, placed(size, row, 0.5, 0.5));
            y += actionHeight;
        }
    }
}

}  // namespace platform::render::internal
