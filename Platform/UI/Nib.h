// Named layouts ("Toast", "TitleHeaderView", ...) kept as code: the library that owns a layout registers
// a factory for it under its bundle and the layout's name. Instantiating a layout runs the factory, which
// builds the views and connects them to the owner (its outlets); then every view built gets awakeFromNib,
// in tree order (each before its subviews).
//
// Thread safety: registerNib and exists may be called from any thread (the registry has its own lock);
// instantiate runs on the main thread, as the views it builds belong there. A factory must not register
// layouts.
#pragma once

#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/Export.h"

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

class View;

// Instantiating a layout that no library registered for the bundle.
class PLATFORM_UI_EXPORT NibNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PLATFORM_UI_EXPORT Nib {
public:
    // Builds the layout's top-level views for `owner` (what the caller passed to instantiate) and
    // connects them to it.
    using Factory = std::function<std::vector<std::shared_ptr<View>>(const std::any& owner)>;

    // Registers (or replaces) the layout `name` of `bundle`. Bundles are told apart by their folders.
    static void registerNib(const foundation::Bundle& bundle, std::string name, Factory factory);
    static bool exists(const foundation::Bundle& bundle, std::string_view name);
    // The layout's top-level views, built for `owner`. Throws NibNotFound (naming the layout and the
    // bundle folder) when the layout is not registered for the bundle.
    static std::vector<std::shared_ptr<View>> instantiate(const foundation::Bundle& bundle, std::string_view name,
                                                          const std::any& owner);
};

}  // namespace platform::ui
