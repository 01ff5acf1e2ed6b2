/*
 * Keeps titles, colours and images in one map per kind, all written through store() and read
 * through lookUp(). The fallback to the normal state is resolved on reading, so a later change of
 * the normal value shows in states that have none of their own.
 */
#include "Platform/UI/Button.h"

#include "Platform/Dispatch/QueueAssertion.h"

namespace platform::ui {


namespace {

template <class T>
void store(std::map<ControlState, T>& values, ControlState state, std::optional<T> value) {
    DISPATCH_ASSERT_MAIN_THREAD();
    if (value) {
        values.insert_or_assign(state, std::move(*value));
    } else {
        // Erasing, not storing a blank, lets the state fall back to normal again; an empty title
        // still counts as a value.
        values.erase(state);
    }
}

}  // namespace

Button::Button(ButtonType type) : type_(type) {}

template <class T>
std::optional<T> Button::lookUp(const std::map<ControlState, T>& values, ControlState state) {
    auto found = values.find(state);
    // With only normal set to "Send", highlighted yields "Send"; with neither set, the result is
    // none.
    if (found == values.end()) found = values.find(ControlState::normal);
    return found == values.end() ? std::nullopt : std::optional<T>(found->second);
}

void Button::setTitle(std::optional<std::string> title, ControlState state) { store(titles_, state, std::move(title)); }

std::optional<std::string> Button::title(ControlState state) const { return lookUp(titles_, state); }

void Button::setTitleColor(std::optional<Color> color, ControlState state) { store(titleColors_, state, color); }

std::optional<Color> Button::titleColor(ControlState state) const { return lookUp(titleColors_, state); }

void Button::setImage(std::optional<Image> image, ControlState state) { store(images_, state, std::move(image)); }

std::optional<Image> Button::image(ControlState state) const { return lookUp(images_, state); }

std::shared_ptr<Label> Button::titleLabel() {
    if (!titleLabel_) titleLabel_ = make<Label>();
    return titleLabel_;
}

}  // namespace platform::ui
