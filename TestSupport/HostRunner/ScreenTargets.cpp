/*
 * Resolves a name to one action on the screen and runs it. Each function parses the name, then
 * passes a visitor that keeps the first usable match; pressing and the plain check fall back to
 * scrolling the lazy lists, typing does not. Nodes of the right kind are gathered on the way,
 * matching or not, to suggest in the error.
 */
#include "TestSupport/HostRunner/ScreenTargets.h"

#include "TestSupport/HostRunner/ScreenLayers.h"
#include "TestSupport/HostRunner/TargetCandidates.h"
#include "TestSupport/HostRunner/TargetNodes.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace ui = platform::ui;
using platform::foundation::ManualClock;
using namespace screentargets;

void pressTarget(const ui::Window& window, std::string_view target, ManualClock& clock) {
    const Name name = parse(target);
    std::function<void()> press;
    std::vector<Node> candidates;
    const Visitor visit = [&](const Node& node) {
        if (node.pressable) candidates.push_back(node);
        if (!node.answers(name) || !node.press) return false;
        press = node.press();
        // An empty action does not end the search, so a disabled match gives way to a later one
        // that can be pressed.
        return bool(press);
    };
    visitScreen(window, clock, visit);
    if (!press) {
        // A row of a long list may not be built yet: scroll to it.
        auto shown = std::move(candidates);
        scrollScreenToFind(window, clock, visit);
        if (!press) throw std::runtime_error(nearestCandidates("tap", name, std::move(shown)));
    }
    // Run after the walk has ended, since a handler may change the views being walked.
    press();
}

void typeIntoTarget(const ui::Window& window, std::string_view target, std::string_view text, ManualClock& clock,
                    Typing typing) {
    const Name name = parse(target);
    std::function<void(std::string_view, Typing)> type;
    std::vector<Node> candidates;
    const Visitor visit = [&](const Node& node) {
        if (node.field) candidates.push_back(node);
        if (!node.answers(name) || !node.type) return false;
        type = node.type();
        return bool(type);
    };
    visitScreen(window, clock, visit);
    if (!type) throw std::runtime_error(nearestCandidates("type into", name, std::move(candidates)));
    type(text, typing);
}

bool showsTarget(const ui::Window& window, std::string_view target) {
    const Name name = parse(target);
    // A clock of its own, so the check leaves the caller's untouched.
    ManualClock clock;
    bool found = false;
    const Visitor visit = [&](const Node& node) { return found = node.answers(name); };
    visitScreen(window, clock, visit);
    return found || scrollScreenToFind(window, clock, visit);
}

}  // namespace testsupport
