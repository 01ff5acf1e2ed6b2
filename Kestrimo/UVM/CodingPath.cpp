/*
 * Flattens a chain of linked path nodes into one list of keys when an error needs it.
 */
#include "Kestrimo/UVM/CodingPath.h"

#include <algorithm>

namespace kestrimo {

std::vector<JSONCodingKeys> CodingPath::keys() const {
    std::vector<JSONCodingKeys> reversed;
    for (const CodingPath* path = this; path != nullptr; path = path->parent_) {
        // The walk goes from leaf to root, so a node's keys are added backwards and the final
        // reverse puts everything in root-first order.
        reversed.insert(reversed.end(), path->keys_.rbegin(), path->keys_.rend());
    }
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

}  // namespace kestrimo
