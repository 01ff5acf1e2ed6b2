// The words of a session's command line as its commands read them: the rest of the line, and a number.
//
// Thread safety: any thread (pure).
#pragma once

#include <optional>
#include <sstream>
#include <string>

namespace testsupport::sessioncommands {

// The rest of the line after the words read so far, without its leading blanks.
std::string rest(std::istringstream& words);
// `text` as a number from `lowest` to `highest`; blanks after it (which a person does not see) are taken.
std::optional<double> number(const std::string& text, double lowest, double highest);

}  // namespace testsupport::sessioncommands
