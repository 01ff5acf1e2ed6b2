/*
 * Turns a path into slash-joined text and copies it without its tail.
 */
#include "Platform/Declarative/IdentityPath.h"

namespace platform::declarative {

std::string IdentityPath::toString() const {
    std::string text;
    for (const std::string& segment : segments) {
        if (!text.empty()) {
            text += '/';
        }
        text += segment;
    }
    return text;
}

// A path of one segment yields an empty path, whose text is empty.
IdentityPath IdentityPath::parent() const { return IdentityPath{{segments.begin(), segments.end() - 1}}; }

}  // namespace platform::declarative
