/*
 * Lists the production modules of a store as they were when the view was made. The constructor
 * reads, sorts and folds everything once; after that body() filters this copy by the search text
 * and turns each hit into a row, so typing does not read the store again. modules_ and
 * foldedSpecifiers_ run in parallel, one folded name per item at the same index, and must be
 * changed together.
 */
#include "Corvessa/Console/Views/ModuleCacheView.h"

#include "Corvessa/Bootstrap/Endpoint.h"
#include "Corvessa/Common/HashCombine.h"
#include "Corvessa/Console/Views/CacheItemContentView.h"
#include "Corvessa/Console/Views/CorvessaBundle.h"
#include "Corvessa/Module/ModuleURLFinder.h"
#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/DataModifiers.h"
#include "Platform/Declarative/Effects.h"
#include "Platform/Declarative/InputModifiers.h"
#include "Platform/Declarative/Label.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Foundation/URL.h"
#include "Platform/Foundation/UUID.h"
#include "Platform/Foundation/UnicodeText.h"

#include <algorithm>
#include <cctype>

namespace corvessa {

namespace d = platform::declarative;
namespace ui = platform::ui;
namespace foundation = platform::foundation;

namespace {

std::vector<ModuleCacheView::ModuleItem> readModules(const DuoCacheStore& store) {
    std::vector<std::pair<std::string, ModuleCacheView::ModuleItem>> keyed;  // (NFC specifier, item)
    // keys() is optional; no value is read as no keys. A key that is no URL or has no production
    // definition is skipped, so the result can be shorter than the key list.
    for (const auto& key : store.productionCache()->keys().value_or(std::vector<std::string>{})) {
        const auto url = foundation::URL::fromString(key);
        if (!url) continue;
        auto definition = store.moduleDefinition(*url, CacheType::production);
        if (!definition) continue;
        auto locale = Endpoint(*url, std::nullopt).locale().value_or("none");
        // Taken before the definition is moved into the item below. NFC gives an accented letter
        // one spelling, whether it was stored as one code point or as a base letter plus an
        // accent, so both forms sort to the same place.
        auto sortKey = foundation::normalizedNFC(definition->specifier);
        keyed.emplace_back(std::move(sortKey), ModuleCacheView::ModuleItem{std::move(*definition), std::move(locale)});
    }
    // The order is by bytes, so "Zeta" comes before "alpha". Stable sorting leaves equal
    // specifiers, such as one label module in two locales, in the order of the keys.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ModuleCacheView::ModuleItem> items;
    items.reserve(keyed.size());
    for (auto& entry : keyed) items.push_back(std::move(entry.second));
    return items;
}

std::string upperCasedLocale(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// A missing locale shows as "NONE", since readModules() puts "none" in its place.
d::Element localeBadge(const std::string& locale) {
    return d::text(upperCasedLocale(locale))
        .font(ui::Font::style(ui::TextStyle::caption))
        .foregroundColor(ui::Color::white())
        .padding(ui::EdgeInsets{3, 5, 3, 5})
        .background(ui::Color::system(ui::SystemColor::blue))
        .clipShape(d::roundedRectangle(3, d::CornerStyle::continuous), true)
        .shadow(ui::Color::black().withAlpha(0.33), 1);
}

}  // namespace

// The later members read moduleStore_, since the parameter has been moved from, so moduleStore_
// must be declared before modules_ and rootModuleList_. A cache that returns no root modules gives
// an empty set.
ModuleCacheView::ModuleCacheView(std::shared_ptr<DuoCacheStore> moduleStore)
    : moduleStore_(std::move(moduleStore)),
      modules_(readModules(*moduleStore_)),
      rootModuleList_(moduleStore_->productionCache()->rootModules(std::nullopt).value_or(std::set<std::string>{})) {
    const auto locale = foundation::currentLocale();
    foldedSpecifiers_.reserve(modules_.size());
    for (const auto& item : modules_)
        foldedSpecifiers_.push_back(foundation::foldedCase(item.definition.specifier, locale));
}

std::vector<ModuleCacheView::ModuleItem> ModuleCacheView::filteredModules(const std::string& searchText) const {
    if (searchText.empty()) return modules_;
    // Both sides of the comparison are folded the same way, so the match ignores case and may sit
    // anywhere in the name: "PROF" finds "UserProfile".
    const auto needle = foundation::foldedCase(searchText, foundation::currentLocale());
    std::vector<ModuleItem> found;
    for (size_t i = 0; i < modules_.size(); ++i) {
        if (foldedSpecifiers_[i].find(needle) != std::string::npos) found.push_back(modules_[i]);
    }
    return found;
}

ui::Image ModuleCacheView::moduleIcon(const std::string& specifier) const {
    // The root check comes first, so a label module that is also a root gets the asterisk; its
    // locale badge still appears, as row() tests for label modules on its own.
    if (rootModuleList_.contains(specifier)) {
        return ui::Image::system("asterisk.circle.fill")
            .withRenderingMode(ui::RenderingMode::alwaysTemplate)
            .withTint(ui::Color::system(ui::SystemColor::yellow));
    }
    if (isLabelModule(specifier)) {
        return ui::Image::system("character.textbox")
            .withRenderingMode(ui::RenderingMode::alwaysTemplate)
            .withTint(ui::Color::system(ui::SystemColor::blue));
    }
    return ui::Image::system("doc.plaintext");
}

d::Element ModuleCacheView::row(const ModuleItem& item) const {
    const auto& specifier = item.definition.specifier;
    auto title = isLabelModule(specifier) ? d::hstack({}, d::text(specifier), d::spacer(), localeBadge(item.locale))
                                          : d::hstack({}, d::text(specifier));
    // The closure copies the code and not the item, which belongs to a list made for one build.
    return d::navigationLink(d::label(std::move(title), moduleIcon(specifier)), [code = item.definition.code] {
        return d::component<CacheItemContentView>("Module Code", code);
    });
}

d::Element ModuleCacheView::body(d::BuildContext& ctx) const {
    auto searchText = ctx.state<std::string>("searchText", "");
    const auto shown = filteredModules(searchText.get());
    auto rows = d::forEachIndex(shown.size(), [&](size_t index) { return row(shown[index]); });
    // A new identity on every build: the list is made again, not updated in place.
    return d::list(std::move(rows))
        .listStyle(d::ListStyle::plain)
        .id(foundation::UUID::random().uuidString())
        .navigationTitle(consoleString("Module Cache"), d::TitleDisplayMode::inlineMode)
        .tint(ui::Color::system(ui::SystemColor::primary))
        .searchable(searchText.binding(), d::SearchPlacement::navigationBarDrawerAlways,
                    consoleString("Search modules"))
        .textInputAutocapitalization(d::Autocapitalization::never);
}

}  // namespace corvessa

std::size_t std::hash<corvessa::ModuleCacheView::ModuleItem>::operator()(
    const corvessa::ModuleCacheView::ModuleItem& item) const noexcept {
    // Both parts go into the hash, so one definition under two locales usually gets two values.
    std::size_t seed = std::hash<corvessa::ModuleDefinition>()(item.definition);
    corvessa::hashCombine(seed, item.locale);
    return seed;
}
