/*
 * Lists the keys of the production cache and puts a screen of the manifest's JSON behind the
 * manifest row. body() takes the ordered keys from resources() and hands each one to row(), which
 * goes back to the store only for "manifest". Nothing read is kept between builds, so keys and
 * manifest come from separate reads and a listed manifest may yield no text.
 */
#include "Corvessa/Console/Views/ResourceCacheView.h"

#include "Corvessa/Console/Views/CacheItemContentView.h"
#include "Corvessa/Console/Views/ConsoleKeyOrder.h"
#include "Corvessa/Console/Views/CorvessaBundle.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/DataModifiers.h"
#include "Platform/Declarative/Label.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Foundation/JSON.h"

#include <algorithm>

namespace corvessa {

namespace d = platform::declarative;
namespace ui = platform::ui;

std::optional<std::string> prettyJSONString(const Manifest& manifest) {
    try {
        // The manifest's members in their fixed order; the writer never escapes "/", and text that is not
        // UTF-8 fails the encoding.
        platform::foundation::OrderedJSON json = manifest;
        return json.dump(2, ' ', false, platform::foundation::OrderedJSON::error_handler_t::strict);
    } catch (const platform::foundation::OrderedJSON::exception&) {
        return std::nullopt;
    }
}

std::vector<std::string> ResourceCacheView::resources() const {
    // A store that gives no keys counts as an empty one, so body() shows its empty text.
    auto keys = resourceStore_->productionCache()->keys().value_or(std::vector<std::string>{});
    std::erase_if(keys, [](const std::string& key) { return key == "isProduction" || key == "isUpdateReady"; });
    sortInCanonicalOrder(keys);
    // Must follow the sort, which would undo it. The rotation moves one key and keeps the others
    // in order: a, b, manifest, z becomes manifest, a, b, z.
    if (auto manifest = std::find(keys.begin(), keys.end(), "manifest"); manifest != keys.end()) {
        std::rotate(keys.begin(), manifest, manifest + 1);
    }
    return keys;
}

d::Element ResourceCacheView::row(const std::string& key) const {
    auto plain = d::label(key, ui::Image::system("doc.plaintext"));
    if (key != "manifest") return plain;
    const auto manifest = resourceStore_->manifest(CacheType::production);
    auto json = manifest ? prettyJSONString(*manifest) : std::nullopt;
    if (!json) return plain;
    // The link holds its own copy of the text, so the opened screen shows the manifest as it was
    // when the row was built.
    return d::navigationLink(std::move(plain),
                             [json = *json] { return d::component<CacheItemContentView>("Manifest", json); });
}

d::Element ResourceCacheView::body(d::BuildContext&) const {
    const auto keys = resources();
    if (keys.empty()) return d::text(consoleString("Cache is empty."));
    auto rows = d::forEach(
        keys, [](const std::string& key) { return key; }, [this](const std::string& key) { return row(key); });
    return d::list(std::move(rows))
        .listStyle(d::ListStyle::plain)
        .navigationTitle(consoleString("Resource Cache"), d::TitleDisplayMode::inlineMode)
        .tint(ui::Color::system(ui::SystemColor::primary));
}

}  // namespace corvessa
