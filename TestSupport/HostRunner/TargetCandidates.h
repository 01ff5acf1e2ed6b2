// What a search that matched nothing answers: the candidates nearest the name, closest first.
//
// Thread safety: any thread (pure).
#pragma once

#include "TestSupport/HostRunner/TargetNodes.h"

#include <string>
#include <vector>

namespace testsupport::screentargets {

// "nothing to <what> is named <name>; nearest:" and a few of `candidates` (the named ones, each once),
// closest first; "(nothing on the screen takes it)" when there is none.
std::string nearestCandidates(const std::string& what, const Name& name, std::vector<Node> candidates);

}  // namespace testsupport::screentargets
