// Acts like a person on whatever a window shows: the screens under its root and the presented ones, the
// trees of their hosting views and the bar button items of the shown navigation bars. Targets are an
// accessibility identifier, or a text in double quotes ("Log In") matched against the trees' texts.
// Interactions run their handlers and render the touched tree; they never drain the main queue (the
// runner's waits run the loop).
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Foundation/Clock.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {
class TabBarController;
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

    // Taps the target: a bar button item, or the nearest button at or above the element, else the first
    // below it. Of several matches (rows
    // of a list) the first is taken: bar buttons, then the topmost presentation's tree, in tree order.
    // Throws std::runtime_error, with the dump, when nothing matches.
    void tap(std::string_view target);
    // Taps the match `index` (from 0, in that order) of the target.
    void tap(std::string_view target, std::size_t index);
    // Types into the text field of the target element.
    void type(std::string_view target, std::string_view text);
    // Types into the search field of the topmost tree that has one; throws when none has.
    void search(std::string_view text);
    // Pops the deepest pushed screen, or dismisses the topmost presented one; throws when there is none.
    void back();
    // Runs the refresh action of the topmost tree that has one; throws when none has.
    void refresh();
    // Whether a target is on the screen now.
    bool contains(std::string_view target) const;
    // How many elements and bar buttons match the target.
    std::size_t count(std::string_view target) const;

    // The window's dump with each hosting view's tree in place.
    std::string dump() const;
    // Writes the window, hosted trees included, as PNG to `file`; throws std::runtime_error on failure.
    void picture(const std::filesystem::path& file) const;

private:
    struct Found;
    std::vector<Found> findAll(std::string_view target) const;
    Found findOne(std::string_view target) const;

    std::shared_ptr<platform::ui::Window> window_;
    // Interactions start no timer: the driver's clock never advances.
    mutable platform::foundation::ManualClock clock_;
};

}  // namespace testsupport
