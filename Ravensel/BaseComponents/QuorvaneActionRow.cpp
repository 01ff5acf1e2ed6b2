#include "Ravensel/BaseComponents/QuorvaneActionRow.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageLoader.h"
#include "Ravensel/Extensions/ColorHex.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Utilities/DesignSystemImages.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

bool holdsInteger(const kestrimo::FreeJSONObject& fields, const char* key) {
    const auto found = fields.find(key);
    return found != fields.end() && found->second.intValue().has_value();
}

d::Element remoteIcon(const std::string& url, bool sendsStoredCookies, double side) {
    return d::remoteImage(url, ui::RemoteImageOptions{sendsStoredCookies}, true)
        .resizable()
        .aspectRatio(std::nullopt, d::ContentMode::fit)
        .background(ui::Color::clear(), ui::Edges::all)
        .frame({.width = side, .height = side, .alignment = d::Alignment::center});
}

}  // namespace

QuorvaneActionRow::QuorvaneActionRow(RecordRepresentation record) : record(std::move(record)) {}

ui::Color QuorvaneActionRow::iconColor() const {
    return record.iconColor() ? colorFromHex(*record.iconColor()) : ColorPalette::paletteIndigo50();
}

bool QuorvaneActionRow::isCustomIcon() const {
    return !holdsInteger(record.fields(), "width") && !holdsInteger(record.fields(), "height");
}

d::Element QuorvaneActionRow::colorCircle() const {
    return d::circle().fill(iconColor()).frame({.width = 32, .height = 32, .alignment = d::Alignment::center});
}

d::Element QuorvaneActionRow::icon() const {
    if (!record.iconUrl()) {
        const auto lightning = utilityIconImage(66, ui::Color::white(), 32);
        auto glyph = d::image(lightning.withRenderingMode(ui::RenderingMode::alwaysTemplate))
                         .background(ui::Color::clear(), ui::Edges::all)
                         .foregroundColor(ui::Color::white());
        return d::zstack(d::Alignment::center, colorCircle(), std::move(glyph));
    }
    if (isCustomIcon()) return d::zstack(d::Alignment::center, remoteIcon(*record.iconUrl(), true, 32));
    return d::zstack(d::Alignment::center, colorCircle(), remoteIcon(*record.iconUrl(), false, 20));
}

d::Element QuorvaneActionRow::body(d::BuildContext&) const {
    std::vector<d::Element> row{icon()};
    const auto label = record.fields().find("label");
    if (label != record.fields().end() && label->second.stringValue()) {
        row.push_back(d::text(*label->second.stringValue())
                          .font(ui::Font::system(16, ui::FontWeight::regular))
                          .foregroundColor(ColorPalette::paletteNeutral10())
                          .padding(ui::Edges::leading, 16));
    }
    row.push_back(d::spacer());
    return d::stack(d::ElementKind::hstack, d::StackSpec{d::Alignment::center, 0}, std::move(row))
        .padding(ui::Edges::leading | ui::Edges::trailing, 12);
}

}  // namespace ravensel
