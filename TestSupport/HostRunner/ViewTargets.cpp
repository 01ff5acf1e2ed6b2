/*
 * Builds, for one imperative view, the Node by which a search can match it and act on it. viewNode
 * reads the names and flags at once, but the press closure picks its target only when called, and
 * the closure it returns hands that target to pressView. pressView does directly what a touch
 * would set off in a cell, a switch, another control or a tap recognizer. The closures keep raw
 * pointers to the view and its ancestors, so a node must not be used after those views are gone.
 */
#include "TestSupport/HostRunner/ViewTargets.h"

#include "Platform/UI/Button.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TableViewCell.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/View.h"

#include <algorithm>
#include <stdexcept>

namespace testsupport::screentargets {

namespace ui = platform::ui;

// Reads only the view's own flags, so a walk down the tree has to stop at a hidden parent itself.
bool isShown(const ui::View& view) { return !view.isHidden() && view.alpha() > 0.01; }

namespace {

bool hasTapRecognizer(const ui::View& view) {
    return std::any_of(view.gestureRecognizers().begin(), view.gestureRecognizers().end(), [](const auto& each) {
        return each->isEnabled() && dynamic_cast<const ui::TapGestureRecognizer*>(each.get());
    });
}

// A disabled control still counts, so pressing it ends in pressView doing nothing rather than
// passing to an ancestor; a disabled tap recognizer does not count.
bool isPressableView(const ui::View& view) {
    return dynamic_cast<const ui::Control*>(&view) || dynamic_cast<const ui::TableViewCell*>(&view) ||
           hasTapRecognizer(view);
}

std::string ownText(const ui::View& view) {
    if (const auto* label = dynamic_cast<const ui::Label*>(&view)) return label->text().value_or("");
    if (const auto* button = dynamic_cast<const ui::Button*>(&view)) {
        return button->title(ui::ControlState::normal).value_or("");
    }
    return {};
}

// The texts of the labels inside a pressable view, not those of pressable views inside it.
void innerTexts(const ui::View& view, std::vector<std::string>& into) {
    for (const auto& subview : view.subviews()) {
        // A row holding a label "Inbox" and a button "Delete" thus gains the text "Inbox" only.
        if (!isShown(*subview) || isPressableView(*subview)) continue;
        if (const std::string text = ownText(*subview); !text.empty()) into.push_back(text);
        innerTexts(*subview, into);
    }
}

// Searches depth first: one subview's whole subtree is tried before its next sibling.
ui::View* firstPressableInside(ui::View& view) {
    for (const auto& subview : view.subviews()) {
        if (!isShown(*subview)) continue;
        if (isPressableView(*subview)) return subview.get();
        if (auto* found = firstPressableInside(*subview)) return found;
    }
    return nullptr;
}

void pressView(ui::View& view) {
    if (auto* cell = dynamic_cast<ui::TableViewCell*>(&view)) {
        auto table = std::dynamic_pointer_cast<ui::TableView>(cell->superview());
        const auto path = table ? table->indexPath(*cell) : std::nullopt;
        if (!path) throw std::logic_error(cell->debugName() + " shows no row of a table");
        if (!table->allowsSelection) return;
        // The row is selected before the delegate hears of it, so a handler that reads the
        // selection finds this row.
        table->selectRow(*path, false);
        if (auto delegate = table->tableDelegate.lock()) delegate->didSelectRow(*table, *path);
        return;
    }
    // Comes before the general control branch, which would send touches without flipping the
    // value.
    if (auto* toggle = dynamic_cast<ui::Switch*>(&view)) {
        if (!toggle->isEnabled()) return;
        toggle->setOn(!toggle->isOn(), true);
        toggle->sendActions(ui::ControlEvents::valueChanged);
        return;
    }
    if (auto* control = dynamic_cast<ui::Control*>(&view)) {
        if (!control->isEnabled()) return;
        control->setHighlighted(true);
        control->sendActions(ui::ControlEvents::touchDown);
        control->setHighlighted(false);
        control->sendActions(ui::ControlEvents::touchUpInside);
        return;
    }
    const ui::Touch touch{view.weak_from_this(),
                          view.convert(ui::Point{view.bounds().midX(), view.bounds().midY()}, nullptr)};
    for (const auto& recognizer : view.gestureRecognizers()) {
        if (recognizer->isEnabled() && dynamic_cast<ui::TapGestureRecognizer*>(recognizer.get())) {
            recognizer->drive(ui::GestureState::ended, touch);
        }
    }
}

std::string viewKind(const ui::View& view) {
    if (dynamic_cast<const ui::TableViewCell*>(&view)) return "row";
    if (dynamic_cast<const ui::Switch*>(&view)) return "switch";
    if (dynamic_cast<const ui::Control*>(&view)) return "button";
    if (dynamic_cast<const ui::TextView*>(&view)) return "text view";
    return view.debugName();
}

}  // namespace

Node viewNode(ui::View& view, const std::vector<ui::View*>& above) {
    Node node;
    if (const auto& identifier = view.accessibility().identifier) node.identifiers.push_back(*identifier);
    if (const auto& label = view.accessibility().label) node.texts.push_back(*label);
    if (const std::string text = ownText(view); !text.empty()) node.texts.push_back(text);
    node.pressable = isPressableView(view);
    if (node.pressable) innerTexts(view, node.texts);
    auto* text = dynamic_cast<ui::TextView*>(&view);
    node.field = text && text->isEditable;
    // A nameless view returns with pressable and field set but no description, press or type.
    if (node.identifiers.empty() && node.texts.empty()) return node;
    node.description = describe(viewKind(view), node.texts, node.identifiers);
    node.press = [&view, ancestors = above]() -> std::function<void()> {
        ui::View* target = isPressableView(view) ? &view : firstPressableInside(view);
        // Ancestors come root first, so the reverse walk meets the nearest first.
        for (auto it = ancestors.rbegin(); !target && it != ancestors.rend(); ++it) {
            if (isPressableView(**it)) target = *it;
        }
        if (!target) return {};
        return [target] { pressView(*target); };
    };
    if (node.field) {
        node.type = [text]() -> std::function<void(std::string_view, Typing)> {
            return [text](std::string_view typed, Typing typing) {
                // Focus comes first so that a refusal throws before the held text is cleared.
                if (!text->becomeFirstResponder()) throw std::runtime_error(text->debugName() + " is not editable");
                if (typing == Typing::replace) text->setText("");
                // Inserts one UTF-8 character per call, as keys would: continuation bytes
                // (10xxxxxx) stay with their lead byte, so "aé" (61 C3 A9) goes in as "a", then
                // "é".
                for (size_t start = 0; start < typed.size();) {
                    size_t end = start + 1;
                    while (end < typed.size() && (static_cast<unsigned char>(typed[end]) & 0xC0) == 0x80) ++end;
                    text->insertText(typed.substr(start, end - start));
                    start = end;
                }
            };
        };
    }
    return node;
}

}  // namespace testsupport::screentargets
