// The console's browser of the module definitions in the production module store: one row per stored
// definition, sorted by specifier (canonical order, stable, so one label module in several locales keeps
// the store's key order), with a root or label icon and, for label modules, the locale badge; a row opens
// the module's code. A search field narrows the rows to specifiers that contain its text, ignoring letter
// case by the current locale's rules.
//
// The store is read once, when the view value is made (the console makes it when its link is followed);
// keystrokes only filter what was read. Keys that are no URL and values that are no module definition are
// passed over.
//
// Queue: made and built on the main thread; the store reads are synchronous there.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/Module/DuoCacheStore.h"
#include "Corvessa/Module/ModuleDefinition.h"
#include "Platform/Declarative/Component.h"
#include "Platform/UI/Image.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT ModuleCacheView : public platform::declarative::Component {
public:
    struct CORVESSA_EXPORT ModuleItem {
        ModuleDefinition definition;
        // The locale segment of the URL the definition is stored under ("en-us"), or "none".
        std::string locale;

        bool operator==(const ModuleItem&) const = default;
    };

    // Reads the store's definitions and root module list. REQUIRES: `moduleStore` is not null.
    explicit ModuleCacheView(std::shared_ptr<DuoCacheStore> moduleStore);

    const std::vector<ModuleItem>& modules() const { return modules_; }
    const std::set<std::string>& rootModuleList() const { return rootModuleList_; }
    // The items whose specifier contains `searchText` without regard to letter case, in `modules` order;
    // all of them for an empty text. The text is not trimmed.
    std::vector<ModuleItem> filteredModules(const std::string& searchText) const;
    // A yellow asterisk for a root module, a blue text box for a label module, else a document.
    platform::ui::Image moduleIcon(const std::string& specifier) const;

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    platform::declarative::Element row(const ModuleItem& item) const;

    std::shared_ptr<DuoCacheStore> moduleStore_;
    std::vector<ModuleItem> modules_;
    // Each module's specifier case-folded for the current locale, in `modules_` order.
    std::vector<std::string> foldedSpecifiers_;
    std::set<std::string> rootModuleList_;
};

}  // namespace corvessa

template <>
struct CORVESSA_EXPORT std::hash<corvessa::ModuleCacheView::ModuleItem> {
    std::size_t operator()(const corvessa::ModuleCacheView::ModuleItem& item) const noexcept;
};
