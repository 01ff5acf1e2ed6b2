#include "Platform/Declarative/Internal/Identity.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/TypeName.h"
#include "Platform/Declarative/Modifiers.h"

#include <cstdio>
#include <typeindex>
#include <unordered_map>

namespace platform::declarative::internal {

namespace {

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '/') {
            out += "%2F";
        } else if (c == '%') {
            out += "%25";
        } else {
            out += c;
        }
    }
    return out;
}

// Demangling is slow; each thread keeps the names it has seen.
const std::string& componentName(std::type_index type) {
    thread_local std::unordered_map<std::type_index, std::string> names;
    auto it = names.find(type);
    if (it == names.end()) {
        it = names.emplace(type, shortTypeName(type)).first;
    }
    return it->second;
}

std::string segment(const Element& child, size_t index) {
    const ExplicitId* id = child.modifier<ExplicitId>();
    std::string text = id != nullptr ? "#" + escaped(id->identity.debugString()) : std::to_string(index);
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
    std::unordered_map<std::string, int> seen;
    for (size_t index = 0; index < children.size(); ++index) {
        std::string text = segment(children[index], index);
        if (text.front() == '#') {
            const int count = seen[text]++;
            if (count > 0) {
                if (reportDuplicates) {
                    std::fprintf(stderr, "declarative: duplicate id %s among siblings; the later one becomes %s~%d\n",
                                 text.c_str(), text.c_str(), count);
                }
                text += '~' + std::to_string(count);
            }
        }
        segments.push_back(std::move(text));
    }
    return segments;
}

std::string rootSegment(const Element& root) { return segment(root, 0); }

}  // namespace platform::declarative::internal
