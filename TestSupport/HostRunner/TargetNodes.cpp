/*
 * Reads a target as typed into a Name, matches it against a node's names and writes a node's
 * description. A name in double quotes matches texts only, any other matches texts and
 * identifiers, both exactly and with case.
 */
#include "TestSupport/HostRunner/TargetNodes.h"

#include <algorithm>

namespace testsupport::screentargets {

Name parse(std::string_view target) {
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (target.size() >= 2 && target.front() == '"' && target.back() == '"') {
        return {std::string(target.substr(1, target.size() - 2)), true};
    }
    return {std::string(target), false};
}

bool Node::answers(const Name& name) const {
    const auto has = [&](const std::vector<std::string>& names) {
        return std::find(names.begin(), names.end(), name.key) != names.end();
    };
    return has(texts) || (!name.textOnly && has(identifiers));
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string describe(const std::string& kind, const std::vector<std::string>& texts,
                     const std::vector<std::string>& identifiers) {
    std::string line = kind;
    if (!texts.empty() && !texts.front().empty()) line += " " + quoted(texts.front());
    if (!identifiers.empty()) line += " [" + identifiers.front() + "]";
    return line;
}

}  // namespace testsupport::screentargets
