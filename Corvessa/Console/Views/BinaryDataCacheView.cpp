/*
 * Turns the cache's key-value store into a list screen: dataItems reads, sorts and decodes the
 * records, and body makes one navigation row from each. A build asks the store first whether it is
 * empty and then for its contents, and a record that cannot be decoded is left out without notice.
 */
#include "Corvessa/Console/Views/BinaryDataCacheView.h"

#include "Corvessa/Console/Views/BinaryDataDetailView.h"
#include "Corvessa/Console/Views/ConsoleKeyOrder.h"
#include "Corvessa/Console/Views/CorvessaBundle.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/DataModifiers.h"
#include "Platform/Declarative/Label.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Foundation/JSON.h"

namespace corvessa {

namespace d = platform::declarative;
namespace ui = platform::ui;

std::vector<std::pair<std::string, BinaryData>> BinaryDataCacheView::dataItems() const {
    // An absent key list counts as no keys.
    auto keys = cache_->keys().value_or(std::vector<std::string>{});
    sortInCanonicalOrder(keys);
    std::vector<std::pair<std::string, BinaryData>> items;
    for (auto& key : keys) {
        const auto text = cache_->value(key);
        const auto json = text ? platform::foundation::parseJSON(*text) : std::nullopt;
        // Skips a key that has no value as well as a value that is not JSON.
        if (!json) continue;
        try {
            // The key is moved only when the pair is built, after fromJSON has returned, so a
            // throw adds no item and the loop goes on with the next key.
            items.emplace_back(std::move(key), BinaryData::fromJSON(*json));
        } catch (const platform::foundation::JSON::exception&) {}
    }
    return items;
}

d::Element BinaryDataCacheView::body(d::BuildContext&) const {
    if (cache_->isEmpty()) return d::text(consoleString("Cache is empty."));
    auto rows = d::forEach(
        dataItems(), [](const auto& item) { return item.first; },
        [](const auto& item) {
            // The destination holds its own copy of the item, because the vector returned by
            // dataItems is a temporary.
            return d::navigationLink(d::label(item.first, ui::Image::system("doc.plaintext")),
                                     [item] { return d::component<BinaryDataDetailView>(item.first, item.second); });
        });
    return d::list(std::move(rows))
        .listStyle(d::ListStyle::plain)
        .navigationTitle(consoleString("Binary Data Cache"), d::TitleDisplayMode::inlineMode)
        .tint(ui::Color::system(ui::SystemColor::primary));
}

}  // namespace corvessa
