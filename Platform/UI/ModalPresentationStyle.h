// How a presented controller covers its presenter (ViewController::setModalPresentationStyle) and how it
// comes in (setModalTransitionStyle). Nothing is drawn: the style decides the presented view's frame,
// whether a transitioning delegate's presentation controller is asked for (custom) and whether the user
// may swipe the presentation away (the sheet styles: automatic, pageSheet, formSheet).
//
// Thread safety: plain values.
#pragma once

#include <cstdint>

namespace platform::ui {

enum class ModalPresentationStyle : uint8_t {
    automatic,
    fullScreen,
    pageSheet,
    formSheet,
    currentContext,
    overFullScreen,
    custom
};

enum class ModalTransitionStyle : uint8_t { coverVertical, crossDissolve };

// The styles shown as a card the user can swipe down.
constexpr bool isSheetStyle(ModalPresentationStyle style) {
    return style == ModalPresentationStyle::automatic || style == ModalPresentationStyle::pageSheet ||
           style == ModalPresentationStyle::formSheet;
}

}  // namespace platform::ui
