/*
 * Joins the two layers of a window into one searchable set of nodes. The imperative driver covers
 * views and bar buttons, while a short-lived Driver is made over a hosting view's host whenever
 * its tree is needed. Searches return variants; reading or tapping one branches on what it holds,
 * and an element is first traced back to the hosting view that owns it. Hosting views are looked
 * up afresh on each call, since a tap or a render can change which ones the window has.
 */
#include "Platform/Declarative/ScreenDriver.h"

#include "Platform/UI/Testing/ScreenPicture.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/HostingView.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Testing/Dump.h"
#include "Platform/UI/Window.h"

#include <stdexcept>

namespace platform::declarative {

namespace {

// The hosting view whose tree holds `element`.
std::shared_ptr<HostingView> ownerOf(const ElementHandle& element,
                                     const std::vector<std::shared_ptr<HostingView>>& views) {
    // Resolved outside the try block, so a handle whose element has left the tree throws here and
    // is not reported as belonging to no view.
    const Element* target = &element.element();
    for (const auto& view : views) {
        try {
            // Two trees can contain the same path, so finding it is not enough; the address of the
            // element decides.
            if (&ElementHandle(view->host(), element.path()).element() == target) return view;
        } catch (const std::logic_error&) {
            continue;  // the path is not in this tree
        }
    }
    throw std::logic_error("the element belongs to no hosting view of the window");
}

// A label without text, a button without a title and a view of another type all read as an empty
// string, not as an error.
std::string viewText(const ui::View& view) {
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) return label->text().value_or("");
    if (const auto* button = dynamic_cast<const ui::Button*>(&view))
        return button->title(ui::ControlState::normal).value_or("");
    return "";
}

}  // namespace

// The scope is kept by reference and must outlive the driver.
ScreenDriver::ScreenDriver(ui::testing::ApplicationScope& scope) : scope_(scope), imperative_(scope) {}

std::vector<std::shared_ptr<HostingView>> ScreenDriver::hostingViews() const {
    return imperative_.findAll<HostingView>();
}

std::vector<ScreenNode> ScreenDriver::findAll(std::string_view accessibilityIdentifier) const {
    std::vector<ScreenNode> found;
    for (auto& view : imperative_.findAll(accessibilityIdentifier)) found.emplace_back(std::move(view));
    for (auto& button : imperative_.barButtons()) {
        if (button->accessibilityIdentifier == accessibilityIdentifier) found.emplace_back(std::move(button));
    }
    for (const auto& view : hostingViews()) {
        for (auto& element : Driver(view->host(), scope_.clock()).findAll(accessibilityIdentifier)) {
            found.emplace_back(std::move(element));
        }
    }
    return found;
}

ScreenNode ScreenDriver::find(std::string_view accessibilityIdentifier) const {
    auto found = findAll(accessibilityIdentifier);
    // Not built: scroll the hosted lazy lists to it, as a user would.
    for (const auto& view : hostingViews()) {
        // Stops at the first view whose scrolling turned the node up, so the lists of later views
        // keep their positions.
        if (!found.empty()) break;
        // Searches the whole window and not just the view being scrolled, by the same rule that
        // findAll applies.
        const auto shown = [&] { return !findAll(accessibilityIdentifier).empty(); };
        if (Driver(view->host(), scope_.clock()).scrollUntil(shown)) found = findAll(accessibilityIdentifier);
    }
    // Checked after the scrolling, for none and for several alike. Two matches at the start skip
    // the scrolling and throw with a count of 2.
    if (found.size() != 1) {
        throw std::runtime_error(std::to_string(found.size()) + " nodes with identifier \"" +
                                 std::string(accessibilityIdentifier) + "\" in\n" + dump());
    }
    return found.front();
}

std::string ScreenDriver::text(const ScreenNode& node) const {
    if (const auto* view = std::get_if<std::shared_ptr<ui::View>>(&node)) return viewText(**view);
    if (const auto* button = std::get_if<std::shared_ptr<ui::BarButtonItem>>(&node))
        return (*button)->title.value_or("");
    const auto& element = std::get<ElementHandle>(node);
    // Throws std::logic_error when the element has left its tree or is in no hosting view of the
    // window.
    return Driver(ownerOf(element, hostingViews())->host(), scope_.clock()).text(element);
}

void ScreenDriver::tap(const ScreenNode& node) {
    if (const auto* view = std::get_if<std::shared_ptr<ui::View>>(&node)) {
        imperative_.tap(**view);
    } else if (const auto* button = std::get_if<std::shared_ptr<ui::BarButtonItem>>(&node)) {
        imperative_.tap(**button);
    } else {
        const auto& element = std::get<ElementHandle>(node);
        Driver(ownerOf(element, hostingViews())->host(), scope_.clock()).tap(element);
    }
    // Covers the whole window because a handler may write state that belongs to another host than
    // the one tapped.
    renderDirtyHosts();
}

Driver ScreenDriver::declarative(HostingController& controller) { return Driver(controller.host(), scope_.clock()); }

std::vector<PresentationHandle> ScreenDriver::presentedSheets() const {
    std::vector<PresentationHandle> presented;
    for (const auto& view : hostingViews()) {
        for (PresentationHandle& handle : Driver(view->host(), scope_.clock()).presented()) {
            presented.push_back(std::move(handle));
        }
    }
    return presented;
}

void ScreenDriver::settle() {
    for (int round = 0; round < 1000; ++round) {
        imperative_.settle();
        // The render runs first, so the queue is checked only after a pass that rendered nothing.
        // If round 1 renders a host, round 2 must find no dirty host and an empty queue before
        // this returns.
        if (!renderDirtyHosts() && dispatch::MainQueue::pendingCount() == 0) return;
    }
    // The limit turns a host that dirties itself on every render into a failure instead of a hang.
    throw std::runtime_error("settle: hosts kept rendering for 1,000 rounds");
}

void ScreenDriver::advance(ui::Seconds by) {
    imperative_.advance(by);
    // A single pass, unlike settle(): a block posted by this render waits for the next call that
    // drains the queue.
    renderDirtyHosts();
}

foundation::Result<void> ScreenDriver::snapshot(const std::filesystem::path& path) const {
    return ui::testing::writeScreenPicture(*scope_.window(), path);
}

std::string ScreenDriver::dump(DumpOptions options) const {
    return ui::testing::dump(*scope_.window(), [options](const ui::View& view) -> std::optional<std::string> {
        const auto* hosting = dynamic_cast<const HostingView*>(&view);
        // No text for other views, which leaves them to the imperative dump.
        if (!hosting) return std::nullopt;
        return declarative::dump(hosting->host(), options);
    });
}

bool ScreenDriver::renderDirtyHosts() {
    bool rendered = false;
    // The list is taken once and holds shared pointers, so a view removed by one of these renders
    // stays alive until the loop ends. A host dirtied after its turn waits for the next pass,
    // which is why settle() repeats this.
    for (const auto& view : hostingViews()) {
        if (!view->host().isDirty()) continue;
        view->host().render();
        rendered = true;
    }
    return rendered;
}

}  // namespace platform::declarative
