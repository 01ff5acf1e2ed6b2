/*
 * Hands the session's record commands to the runner. edit and save print what the runner answers,
 * while sync and reload print nothing of their own.
 */
#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/SessionCommandHandlers.h"
#include "TestSupport/HostRunner/SessionWords.h"

#include <ostream>

namespace testsupport::sessioncommands {

Then edit(Context& session, std::istringstream& words) {
    std::string field;
    words >> field;
    const auto value = rest(words);
    // Only the field is required: "edit notes" goes on with an empty value.
    if (field.empty()) throw RunFailure("edit", "edit FIELD VALUE takes a field's name and its new value");
    // The line printed tells what the runner answers, not the value typed, so a difference between
    // the two shows; an empty answer reads as emptied.
    const auto holds = session.runner.edit(field, value);
    session.output << "edit: " << field << (holds.empty() ? std::string(" emptied") : " is \"" + holds + "\"")
                   << " (not saved yet)\n";
    return Then::showShort;
}

Then save(Context& session, std::istringstream&) {
    // Saved before anything is written, so that a refusal prints only its own line.
    const auto answer = session.runner.save();
    session.output << "save: " << answer << "\n";
    return Then::showShort;
}

Then sync(Context& session, std::istringstream&) {
    session.runner.sync();
    return Then::showShort;
}

Then reload(Context& session, std::istringstream&) {
    session.runner.reload();
    return Then::showShort;
}

}  // namespace testsupport::sessioncommands
