/*
 * Turns the session's screen commands into calls on the runner. Targets and numbers are checked
 * for form here, and a refusal is thrown before the runner is touched.
 */
#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/SessionCommandHandlers.h"
#include "TestSupport/HostRunner/SessionWords.h"

#include <ostream>

namespace testsupport::sessioncommands {

Then dump(Context& session, std::istringstream&) {
    session.output << session.runner.dump() << "\n";
    return Then::showShort;
}

Then tabs(Context& session, std::istringstream&) {
    const auto titles = session.runner.tabs();
    // Counted from 0, the same numbers that `tab` passes to selectTab.
    for (std::size_t index = 0; index < titles.size(); ++index) session.output << index << " " << titles[index] << "\n";
    return Then::showShort;
}

Then tab(Context& session, std::istringstream& words) {
    // The lower bound keeps a negative number from the cast to an unsigned type. The upper one is
    // no count of tabs, so a number past the last tab still reaches selectTab.
    const auto index = number(rest(words), 0, 1000);
    if (!index) throw RunFailure("tab", "tab N takes a tab's number (tabs lists them)");
    session.runner.selectTab(static_cast<std::size_t>(*index));
    return Then::showShort;
}

Then tap(Context& session, std::istringstream& words) {
    const auto target = rest(words);
    if (target.empty()) {
        throw RunFailure("tap", "tap takes what to tap: an identifier, a label or a \"text\" shown (dump lists them)");
    }
    session.runner.tap(target);
    return Then::showShort;
}

// "type TARGET TEXT": the target is one word, or a text in double quotes that may hold spaces.
Then type(Context& session, std::istringstream& words) {
    const auto line = rest(words);
    if (line.empty()) {
        throw RunFailure("type",
                         "type takes a field (an identifier, a label or a \"text\" shown) and the text "
                         "to put in it");
    }
    const bool quoted = line.starts_with('"');
    const auto end = quoted ? line.find('"', 1) : line.find(' ');
    // The quotes stay in the target: in `"Full name" Ann` the closing one is at 10, so the first
    // 11 characters are the target. With no end found, the whole line is the target and the text
    // is empty.
    const auto target = end == std::string::npos ? line : line.substr(0, quoted ? end + 1 : end);
    std::istringstream typed(line.substr(target.size()));
    session.runner.type(target, rest(typed));
    return Then::showShort;
}

Then back(Context& session, std::istringstream&) {
    session.runner.back();
    return Then::showShort;
}

Then refresh(Context& session, std::istringstream&) {
    session.runner.refresh();
    return Then::showShort;
}

Then shot(Context& session, std::istringstream&) {
    // The number goes up before the shot is taken, so a shot that throws still uses up its name.
    session.runner.shot("shot-" + std::to_string(++session.shots));
    return Then::showShort;
}

}  // namespace testsupport::sessioncommands
