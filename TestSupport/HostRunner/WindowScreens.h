// Acts like a person on whatever a window shows: the screens under its root and the presented ones, the
// trees of their hosting views, their imperative views and the bar button items of the shown navigation
// bars. Targets are an accessibility identifier, an accessibility label or a text shown (in double quotes:
// only a text or label); ScreenTargets.h says what is searched and pressed. Interactions run their
// handlers and render the touched tree; they never drain the main queue (the runner's waits run the loop).
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Render/Renderer.h"
#include "TestSupport/HostRunner/ScreenTargets.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {
class TabBarController;
class View;
class ViewController;
class Window;
}  // namespace platform::ui

namespace testsupport {

class WindowScreens {
public:
    explicit WindowScreens(std::shared_ptr<platform::ui::Window> window);

    const std::shared_ptr<platform::ui::Window>& window() const { return window_; }
    // The window's root when it is a tab bar controller; null otherwise.
    std::shared_ptr<platform::ui::TabBarController> tabBar() const;
    // The selected tab's top screen (through its navigation controller), or null.
    std::shared_ptr<platform::ui::ViewController> selectedScreen() const;
    // Whether the selected tab's top screen is in the window and nothing is presented over it.
    bool selectedScreenShown() const;
    // The tabs' titles, in order.
    std::vector<std::string> tabTitles() const;
    // Selects tab `index`; throws std::out_of_range for a tab that does not exist.
    void selectTab(std::size_t index);

    // Taps what the target names (the first of several matches, the topmost layer first). Throws
    // std::runtime_error naming the nearest candidates when nothing pressable matches.
    void tap(std::string_view target);
    // Types into the text field, search field or text view the target names, after what it holds or in
    // its place (ScreenTargets.h). Throws std::runtime_error naming the nearest fields when none matches.
    void type(std::string_view target, std::string_view text, Typing typing = Typing::append);
    // Types into the search field of the topmost tree that has one; throws when none has.
    void search(std::string_view text);
    // Closes the topmost sheet, alert or dialog of a tree, else dismisses the topmost presented screen,
    // else pops the deepest pushed one (a navigation stack inside the shown screen first); throws when
    // there is none.
    void back();
    // Runs the refresh action of the topmost tree that has one; throws when none has.
    void refresh();
    // Whether a target is on the screen now.
    bool contains(std::string_view target) const;
    // Whether a tree shows a sheet, alert or dialog.
    bool showsSheet() const;

    // An alert or dialog on the screen: its title, its message and how many buttons it offers.
    struct Alert {
        std::string title;
        std::optional<std::string> message;
        std::size_t buttons = 0;
    };
    // The alerts and dialogs shown, topmost first: the presented alert controllers, then those of the
    // declarative trees.
    std::vector<Alert> alerts() const;

    // The window's dump with each hosting view's tree in place.
    std::string dump() const;
    // Hears each picture the screens write: its file and what was drawn in it (tests of the tour's screens
    // read them); none: nothing is heard. Process-wide, like the one window a run has.
    using PictureObserver =
        std::function<void(const std::filesystem::path& file, const std::vector<platform::render::DrawnFrame>& drawn)>;
    static void observePictures(PictureObserver observer);
    // Writes the window, hosted trees included, as PNG to `file`; throws std::runtime_error on failure.
    // With `replaced`, the PNG `content` (a web view's snapshot) is drawn in that view's place, below the
    // bars that cover it.
    void picture(const std::filesystem::path& file, const platform::ui::View* replaced = nullptr,
                 const platform::foundation::Data& content = {}) const;

private:
    std::shared_ptr<platform::ui::Window> window_;
    // Interactions start no timer: the driver's clock never advances.
    mutable platform::foundation::ManualClock clock_;
};

}  // namespace testsupport
