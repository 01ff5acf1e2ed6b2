/*
 * Drives a window by working out afresh, at each call, which layers are up, so no list of screens
 * can go stale between calls. presentedChain and hostingViews order what they find from the
 * topmost layer down, and search, back and refresh act on the first entry that can answer.
 * Tapping, typing and looking up a target go to the ScreenTargets functions, while hosted trees
 * are reached through a short-lived Driver given the shared clock_. Pictures take a separate path
 * through the renderer and report to one observer shared by the whole process.
 */
#include "TestSupport/HostRunner/WindowScreens.h"

#include "TestSupport/HostRunner/ScreenTargets.h"

#include "Platform/Declarative/Driver.h"
#include "Platform/Declarative/Dump.h"
#include "Platform/Declarative/HostingView.h"
#include "Platform/Render/Renderer.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/ImageCodec.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/Testing/Dump.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>

namespace testsupport {

namespace {

namespace dc = platform::declarative;
namespace ui = platform::ui;

// The presented controllers, topmost first.
std::vector<std::shared_ptr<ui::ViewController>> presentedChain(const ui::Window& window) {
    std::vector<std::shared_ptr<ui::ViewController>> chain;
    // Climbs from the topmost controller through whichever presented it and stops at the root,
    // which is not itself presented; with nothing presented the chain is empty.
    for (auto each = window.topPresentedController(); each && each != window.rootViewController();
         each = each->presentingViewController()) {
        chain.push_back(each);
    }
    return chain;
}

// Adds a hosting view before those nested in it, and turns back at a view in `skipped`, whose
// subtree belongs to another layer.
void collectHosting(const std::shared_ptr<ui::View>& view, const std::set<const ui::View*>& skipped,
                    std::vector<std::shared_ptr<dc::HostingView>>& into) {
    if (!view || skipped.count(view.get())) return;
    if (auto hosting = std::dynamic_pointer_cast<dc::HostingView>(view)) into.push_back(hosting);
    for (const auto& subview : view->subviews()) collectHosting(subview, skipped, into);
}

// The hosting views on screen, those of the topmost presentation first.
std::vector<std::shared_ptr<dc::HostingView>> hostingViews(const std::shared_ptr<ui::Window>& window) {
    const auto chain = presentedChain(*window);
    std::set<const ui::View*> presentedRoots;
    for (const auto& presented : chain) presentedRoots.insert(presented->view().get());
    std::vector<std::shared_ptr<dc::HostingView>> found;
    for (const auto& presented : chain) {
        // A layer's own root leaves the set while that layer is collected, or collectHosting would
        // return at once, and goes back in so that other layers pass over it. With B presented
        // over A, B is walked skipping A, then A skipping B, then the window skipping both, so no
        // tree is listed under two layers.
        presentedRoots.erase(presented->view().get());
        collectHosting(presented->view(), presentedRoots, found);
        presentedRoots.insert(presented->view().get());
    }
    collectHosting(window, presentedRoots, found);
    return found;
}

// The navigation controllers on screen under `controller` (the selected tab only), deepest last.
void collectNavigations(const std::shared_ptr<ui::ViewController>& controller,
                        std::vector<std::shared_ptr<ui::NavigationController>>& into) {
    if (!controller) return;
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(controller)) {
        // The other tabs are off screen, and a stack in one of them must not be popped by back().
        collectNavigations(tabs->selectedViewController(), into);
        return;
    }
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controller)) {
        into.push_back(navigation);
        collectNavigations(navigation->topViewController(), into);
        return;
    }
    for (const auto& child : controller->children()) collectNavigations(child, into);
}

// Lists the root's stacks first, then those of the presented controllers from the bottom up, so
// that walking from the end meets the highest layer and its deepest stack first.
std::vector<std::shared_ptr<ui::NavigationController>> shownNavigations(const ui::Window& window) {
    std::vector<std::shared_ptr<ui::NavigationController>> navigations;
    collectNavigations(window.rootViewController(), navigations);
    auto chain = presentedChain(window);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) collectNavigations(*it, navigations);
    return navigations;
}

}  // namespace

WindowScreens::WindowScreens(std::shared_ptr<ui::Window> window) : window_(std::move(window)) {}

std::shared_ptr<ui::TabBarController> WindowScreens::tabBar() const {
    return std::dynamic_pointer_cast<ui::TabBarController>(window_->rootViewController());
}

std::shared_ptr<ui::ViewController> WindowScreens::selectedScreen() const {
    const auto tabs = tabBar();
    if (!tabs) return nullptr;
    auto selected = tabs->selectedViewController();
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(selected)) {
        return navigation->topViewController();
    }
    // A tab without a navigation controller is itself the screen.
    return selected;
}

bool WindowScreens::selectedScreenShown() const {
    const auto screen = selectedScreen();
    // isViewLoaded() is asked before view(), so the window check runs only for a screen that
    // already has its view.
    return screen && screen->isViewLoaded() && screen->view()->window() && presentedChain(*window_).empty();
}

std::vector<std::string> WindowScreens::tabTitles() const {
    std::vector<std::string> titles;
    if (const auto tabs = tabBar()) {
        // An untitled tab still adds an empty entry, which keeps positions equal to those of
        // viewControllers(); tabIndex() finds an index in this list that selectTab() can then use.
        for (const auto& controller : tabs->viewControllers()) titles.push_back(controller->tabBarItem().title.value_or(""));
    }
    return titles;
}

void WindowScreens::selectTab(std::size_t index) {
    const auto tabs = tabBar();
    if (!tabs || index >= tabs->viewControllers().size()) throw std::out_of_range("no tab " + std::to_string(index));
    tabs->setSelectedIndex(index);
}

bool WindowScreens::contains(std::string_view target) const { return showsTarget(*window_, target); }

bool WindowScreens::showsSheet() const {
    for (const auto& hosting : hostingViews(window_)) {
        if (!hosting->host().presentations().empty()) return true;
    }
    return false;
}

std::vector<WindowScreens::Alert> WindowScreens::alerts() const {
    std::vector<Alert> shown;
    for (const auto& presented : presentedChain(*window_)) {
        if (const auto alert = std::dynamic_pointer_cast<ui::AlertController>(presented)) {
            shown.push_back({alert->title().value_or(""), alert->message(), alert->actions().size()});
        }
    }
    for (const auto& hosting : hostingViews(window_)) {
        dc::Driver driver(hosting->host(), clock_);
        const auto presented = driver.presented();
        // presented() holds the topmost last, which is also why back() dismisses its last entry;
        // the reverse walk keeps the topmost-first order of the result.
        for (auto it = presented.rbegin(); it != presented.rend(); ++it) {
            const auto& info = it->info();
            if (info.kind == dc::PresentationInfo::Kind::sheet) continue;
            shown.push_back({info.title, info.message, it->actions().size()});
        }
    }
    return shown;
}

void WindowScreens::tap(std::string_view target) { pressTarget(*window_, target, clock_); }

void WindowScreens::type(std::string_view target, std::string_view text, Typing typing) {
    typeIntoTarget(*window_, target, text, clock_, typing);
}

void WindowScreens::search(std::string_view text) {
    for (const auto& hosting : hostingViews(window_)) {
        dc::Driver driver(hosting->host(), clock_);
        // The driver is tried rather than asked: a logic_error moves the search on to the next
        // tree down, while a runtime_error is not caught here and reaches the caller.
        try {
            driver.search(text);
            return;
        } catch (const std::logic_error&) {
            continue;  // no search field in this tree
        }
    }
    throw std::runtime_error("no search field on the screen");
}

void WindowScreens::back() {
    // An open sheet, alert or dialog of a tree first: it lies over everything.
    for (const auto& hosting : hostingViews(window_)) {
        dc::Driver driver(hosting->host(), clock_);
        const auto presented = driver.presented();
        if (presented.empty()) continue;
        driver.dismiss(presented.back());
        return;
    }
    const auto chain = presentedChain(*window_);
    if (!chain.empty()) {
        chain.front()->dismiss(false);
        return;
    }
    // A navigation stack inside the shown screen first: it is the deepest.
    for (const auto& hosting : hostingViews(window_)) {
        dc::Driver driver(hosting->host(), clock_);
        try {
            driver.back();
            return;
        } catch (const std::logic_error&) {
            continue;  // no pushed screen in this tree
        }
    }
    const auto navigations = shownNavigations(*window_);
    // Innermost stack first. One that holds only its first screen has nothing to return to and is
    // passed over, so with an inner [Detail] inside an outer [List, Inner] it is the outer one
    // that pops.
    for (auto it = navigations.rbegin(); it != navigations.rend(); ++it) {
        if ((*it)->viewControllers().size() > 1) {
            (*it)->pop(false);
            return;
        }
    }
    throw std::runtime_error("nothing to go back from");
}

void WindowScreens::refresh() {
    for (const auto& hosting : hostingViews(window_)) {
        dc::Driver driver(hosting->host(), clock_);
        try {
            // The pull is made on the root of each tree in turn, and the first tree that accepts
            // it ends the call.
            driver.pullToRefresh(driver.root());
            return;
        } catch (const std::logic_error&) {
            continue;  // this tree has no refresh action
        }
    }
    throw std::runtime_error("no screen to refresh");
}

std::string WindowScreens::dump() const {
    return ui::testing::dump(*window_, [](const ui::View& view) -> std::optional<std::string> {
        const auto* hosting = dynamic_cast<const dc::HostingView*>(&view);
        // Only a hosting view supplies text of its own here; nullopt marks the rest as having no
        // declarative tree to show.
        if (!hosting) return std::nullopt;
        return dc::dump(hosting->host());
    });
}

namespace {
WindowScreens::PictureObserver& pictureObserver() {
    // Created on first use and returned by reference, so observePictures() assigns to the same
    // object that picture() reads.
    static WindowScreens::PictureObserver observer;
    return observer;
}
}  // namespace

void WindowScreens::observePictures(PictureObserver observer) { pictureObserver() = std::move(observer); }

void WindowScreens::picture(const std::filesystem::path& file, const ui::View* replaced,
                            const platform::foundation::Data& content) const {
    platform::render::RenderOptions options;
    std::vector<platform::render::DrawnFrame> drawn;
    // Frames are gathered only when someone listens. The callback refers to the local `drawn`,
    // which outlives the render call below.
    if (pictureObserver()) options.drawn = [&](const platform::render::DrawnFrame& frame) { drawn.push_back(frame); };
    if (replaced) {
        // Decoded before anything is rendered, so a bad snapshot throws with the file untouched.
        const auto image = ui::ImageCodec::decode(content);
        if (!image) throw std::runtime_error("picture not drawn: the page's snapshot is no picture");
        // Matches by address, so exactly the one view is replaced even if others look the same.
        options.viewContent = [replaced, image](const ui::View& view) -> std::optional<ui::Image> {
            return &view == replaced ? image : std::nullopt;
        };
    }
    // Rendering finishes before the file is opened, so a failed render does not truncate an
    // existing picture.
    const auto png = platform::render::renderPNG(*window_, options);
    if (png.isFailure()) throw std::runtime_error("picture not drawn: " + png.error()->description());
    // The temporary stream closes at the end of this statement, before the observer is handed the
    // path and may read the file.
    std::ofstream(file, std::ios::binary) << png.value();
    if (pictureObserver()) pictureObserver()(file, drawn);
}

}  // namespace testsupport
