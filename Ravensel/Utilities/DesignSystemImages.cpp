/*
 * Builds a descriptor for the requested icon and passes it to cached(), which draws on the first
 * request and returns the stored image afterwards. Drawing goes through the design system and then
 * the image codec. The map and its mutex are shared by both public functions.
 */
#include "Ravensel/Utilities/DesignSystemImages.h"

#include "Outside/Marrowind/StandardIcon.h"
#include "Outside/Marrowind/UtilityIcon.h"
#include "Platform/UI/ImageCodec.h"

#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

namespace ravensel {

namespace {

namespace ui = platform::ui;
namespace mw = outside::marrowind;

using Family = ui::DesignSystemIcon::Family;

mw::Color designColor(const ui::Color& color) { return {color.red(), color.green(), color.blue(), color.alpha()}; }

// Icons are drawn at three pixels a point, so that they stay sharp on the screen's scale.
constexpr double kPixelsPerPoint = 3;

std::optional<ui::Image> decoded(const std::optional<mw::Image>& drawn) {
    if (!drawn) return std::nullopt;
    return ui::ImageCodec::decode(drawn->data(), kPixelsPerPoint);
}

ui::Image draw(const ui::DesignSystemIcon& icon) {
    // Points become whole pixels: a size of 22 gives 22 * 3 = 66.
    const int side = static_cast<int>(std::lround(icon.size * kPixelsPerPoint));
    const auto drawn = icon.family == Family::standard
                           ? mw::qvdsIconStandard(icon.number, std::nullopt, std::nullopt, side)
                           : mw::qvdsIconUtility(icon.number, designColor(*icon.tint), side);
    return ui::Image::designSystem(icon, decoded(drawn));
}

// One drawing per distinct icon: rows ask for the same few icons on every build.
ui::Image cached(const ui::DesignSystemIcon& icon) {
    using Key = std::tuple<Family, int, std::string, double>;
    static std::mutex mutex;
    static std::map<Key, ui::Image> images;
    // Each field that varies between requests is in the key; a new one must be added here, or
    // different icons would share an image.
    const Key key{icon.family, icon.number, icon.tint ? icon.tint->hexString() : std::string(), icon.size};
    std::lock_guard lock(mutex);
    auto found = images.find(key);
    // Drawing happens under the lock, so two threads asking for the same new icon draw it once. An
    // icon that could not be drawn is stored too and not tried again.
    if (found == images.end()) found = images.emplace(key, draw(icon)).first;
    return found->second;
}

}  // namespace

ui::Image standardIconImage(int type, double size) {
    return cached(ui::DesignSystemIcon{Family::standard, type, std::nullopt, std::nullopt, size});
}

ui::Image utilityIconImage(int number, ui::Color tint, double size) {
    return cached(ui::DesignSystemIcon{Family::utility, number, tint, std::nullopt, size});
}

}  // namespace ravensel
