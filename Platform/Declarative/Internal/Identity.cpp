#include "Platform/Declarative/Internal/Identity.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/TypeName.h"
#include "Platform/Declarative/Modifiers.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace platform::declarative::internal {

namespace {

void appendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        if (c == '/') {
            out += "%2F";
        } else if (c == '%') {
            out += "%25";
        } else {
            out += c;
        }
    }
}

// Demangling is slow; each thread keeps the names it has seen, by the address of the type's mangled name
// (hashing a type_index hashes the whole name; a type seen under two addresses is demangled twice).
const std::string& componentName(std::type_index type) {
    thread_local std::unordered_map<const char*, std::string> names;
    auto it = names.find(type.name());
    if (it == names.end()) {
        it = names.emplace(type.name(), shortTypeName(type)).first;
    }
    return it->second;
}

std::string segment(const Element& child, size_t index) {
    const ExplicitId* id = child.modifier<ExplicitId>();
    std::string text;
    if (id != nullptr) {
        text += '#';
        if (const std::string* name = id->identity.get<std::string>()) {
            appendEscaped(text, *name);
        } else {
            appendEscaped(text, id->identity.debugString());
        }
    } else {
        text = std::to_string(index);
    }
    if (child.kind() == ElementKind::component) {
        text += ':';
        text += componentName(child.spec<ComponentSpec>().type);
    }
    return text;
}

}  // namespace

std::vector<std::string> childSegments(const Element& parent, bool reportDuplicates) {
    const std::vector<Element>& children = parent.children();
    std::vector<std::string> segments;
    segments.reserve(children.size());
    // Made at the first explicit id (most parents have none), keyed by views of the segments above: the
    // vector is reserved, so they stay put; a duplicate's own text (changed by its suffix) is never a key.
    std::optional<std::unordered_map<std::string_view, int>> seen;
    for (size_t index = 0; index < children.size(); ++index) {
        std::string& text = segments.emplace_back(segment(children[index], index));
        if (text.front() == '#') {
            if (!seen) {
                seen.emplace().reserve(children.size() - index);
            }
            const int count = (*seen)[text]++;
            if (count > 0) {
                if (reportDuplicates) {
                    std::fprintf(stderr, "declarative: duplicate id %s among siblings; the later one becomes %s~%d\n",
                                 text.c_str(), text.c_str(), count);
                }
                text += '~' + std::to_string(count);
            }
        }
    }
    return segments;
}

std::string rootSegment(const Element& root) { return segment(root, 0); }

}  // namespace platform::declarative::internal
