// One driver for a whole window: imperative views, bar button items and the trees of every hosting view,
// so a test finds an identifier without knowing which layer holds it. Interactions run their handlers and
// render the window's dirty hosts at once; they never drain the main queue (settle() and advance() do).
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/UI/Geometry.h"
#include "Platform/UI/Testing/Driver.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::ui {
class BarButtonItem;
class View;
}  // namespace platform::ui

namespace platform::declarative {

class HostingController;
class HostingView;

using ScreenNode = std::variant<std::shared_ptr<ui::View>, std::shared_ptr<ui::BarButtonItem>, ElementHandle>;

class PLATFORM_DECLARATIVE_EXPORT ScreenDriver {
public:
    explicit ScreenDriver(ui::testing::ApplicationScope& scope);

    // The one node with this accessibility identifier across both layers; throws std::runtime_error with
    // the dump when there is none or more than one. When none is built, the hosted lazy lists are scrolled
    // to it first (Driver::scrollUntil).
    ScreenNode find(std::string_view accessibilityIdentifier) const;
    // Imperative views first (in the imperative driver's order), then bar button items of shown bars,
    // then the elements of each hosting view's tree.
    std::vector<ScreenNode> findAll(std::string_view accessibilityIdentifier) const;
    // A label's or button's text, a bar button item's title, an element subtree's texts.
    std::string text(const ScreenNode& node) const;

    // Taps a control, a bar button item or the nearest button of an element; then renders every dirty host
    // of the window.
    void tap(const ScreenNode& node);

    ui::testing::Driver& imperative() { return imperative_; }
    // A driver for the tree of `controller`.
    Driver declarative(HostingController& controller);
    // The open declarative presentations (sheets, alerts, dialogs) of every hosting view of the window, in
    // the order of the views, each host's outermost first.
    std::vector<PresentationHandle> presentedSheets() const;

    // Drains the main queue, ends pending animations and transitions by the clock and renders dirty hosts,
    // until nothing is left.
    void settle();
    // Advances the clock by `by`, drains the main queue, then renders dirty hosts.
    void advance(ui::Seconds by);

    // The window's dump with each hosting view's tree printed in place.
    std::string dump(DumpOptions options = {}) const;
    // Writes a PNG of the window, hosted trees and their presentations included, to `path` through the
    // installed screen painter (Platform/UI/Testing/ScreenPicture.h). Never throws.
    foundation::Result<void> snapshot(const std::filesystem::path& path) const;

private:
    std::vector<std::shared_ptr<HostingView>> hostingViews() const;
    // Renders dirty hosts; returns whether any was dirty.
    bool renderDirtyHosts();

    ui::testing::ApplicationScope& scope_;
    ui::testing::Driver imperative_;
};

}  // namespace platform::declarative
