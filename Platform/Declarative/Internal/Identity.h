// The identity rule shared by the host, the driver and the dump: an element's segment is its explicit id
// ("#" and the id's text, "/" and "%" escaped) or else its index among its siblings; a component's segment
// adds ":" and its type name. Duplicate explicit ids among siblings get "~1", "~2"... in order.
//
// Thread safety: any thread.
#pragma once

#include "Platform/Declarative/Element.h"

#include <string>
#include <vector>

namespace platform::declarative::internal {

// The segments of `parent`'s children, in order. `reportDuplicates` writes one line to stderr per duplicate
// explicit id (the host asks for it once per build).
std::vector<std::string> childSegments(const Element& parent, bool reportDuplicates = false);

// The segment of a tree's root element.
std::string rootSegment(const Element& root);

// The key of a child: the parent's key, "/", the segment.
inline std::string childKey(const std::string& parentKey, const std::string& segment) {
    std::string key;
    key.reserve(parentKey.size() + 1 + segment.size());
    key += parentKey;
    key += '/';
    key += segment;
    return key;
}

}  // namespace platform::declarative::internal
