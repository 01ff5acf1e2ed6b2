/*
 * Turns elements into the key segments that tell siblings apart. SegmentWriter goes through one
 * parent's children in order, writes an index or an explicit id straight into the caller's text,
 * and counts the explicit ids so that a repeated one gets a suffix. The count starts as a cheap
 * table of hashes and switches to a map of texts when a hash comes back. childSegments is the same
 * walk with a string per child.
 */
#include "Platform/Declarative/Internal/Identity.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/ElementAccess.h"
#include "Platform/Declarative/Internal/TypeName.h"
#include "Platform/Declarative/Modifiers.h"

#include <charconv>
#include <cstdio>
#include <typeindex>

namespace platform::declarative::internal {

namespace {

// An id cannot add a level to the key, and escaping the percent sign as well keeps ids apart: a/b
// becomes a%2Fb, while a%2Fb becomes a%252Fb.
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
    // One map per thread needs no lock. The reference returned stays good as the map grows,
    // because rehashing an unordered_map does not move its elements.
    thread_local std::unordered_map<const char*, std::string> names;
    auto it = names.find(type.name());
    if (it == names.end()) {
        it = names.emplace(type.name(), shortTypeName(type)).first;
    }
    return it->second;
}

void appendIndex(std::string& out, size_t index) {
    // A 64-bit integer takes at most 20 characters, sign included, so the buffer is large enough
    // and the error code need not be read.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    out.append(digits, end);
}

template <class T>
bool appendInteger(std::string& out, const AnyValue& value) {
    const T* number = value.get<T>();
    if (number == nullptr) {
        return false;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, *number).ptr;
    out.append(digits, end);
    return true;
}

// Appends the explicit id part ("#" and the escaped id) of `id`. Texts and integers, the common ids, are
// written as debugString() would, without a stream.
void appendExplicitId(std::string& out, const ExplicitId& id) {
    out += '#';
    if (const std::string* name = id.identity.get<std::string>()) {
        appendEscaped(out, *name);
    } else if (!appendInteger<size_t>(out, id.identity) && !appendInteger<int>(out, id.identity) &&
               !appendInteger<int64_t>(out, id.identity)) {
        appendEscaped(out, id.identity.debugString());
    }
}

void appendComponentName(std::string& out, const Element& child) {
    if (child.kind() == ElementKind::component) {
        out += ':';
        out += componentName(child.spec<ComponentSpec>().type);
    }
}

}  // namespace

SegmentWriter::SegmentWriter(const Element& parent, bool reportDuplicates)
    : SegmentWriter(parent.children(), ElementAccess::firstChildIndex(parent), reportDuplicates) {}

SegmentWriter::SegmentWriter(const std::vector<Element>& children, uint32_t firstIndex, bool reportDuplicates)
    : children_(children), firstIndex_(firstIndex), reportDuplicates_(reportDuplicates) {}

void SegmentWriter::append(size_t index, std::string& out) {
    const Element& child = children_[index];
    const ExplicitId* id = child.modifier<ExplicitId>();
    if (id == nullptr) {
        appendIndex(out, firstIndex_ + index);
        appendComponentName(out, child);
        return;
    }
    const size_t start = out.size();
    appendExplicitId(out, *id);
    appendComponentName(out, child);
    // The text compared holds the component's type name but no suffix: #a:Row and #a:Cell are not
    // duplicates, while a third #a finds two before it and becomes #a~2.
    const int count = countEarlier(std::string_view(out).substr(start), index);
    if (count > 0) {
        const std::string text = out.substr(start);
        if (reportDuplicates_) {
            std::fprintf(stderr, "declarative: duplicate id %s among siblings; the later one becomes %s~%d\n",
                         text.c_str(), text.c_str(), count);
        }
        out += '~';
        appendIndex(out, size_t(count));
    }
}

int SegmentWriter::countEarlier(std::string_view text, size_t index) {
    if (exact_) {
        return (*exact_)[std::string(text)]++;
    }
    // Made at the first explicit id, when at most size minus index ids can still come. Twice that
    // many places keep the table half empty, so a probe always ends: 10 children left give 32
    // places.
    if (hashes_.empty()) {
        size_t capacity = 16;
        while (capacity < 2 * (children_.size() - index)) {
            capacity *= 2;
        }
        hashes_.assign(capacity, 0);
    }
    const uint64_t hash = keyHash(text) | 1;  // 0 marks a free place
    for (size_t at = hash & (hashes_.size() - 1);; at = (at + 1) & (hashes_.size() - 1)) {
        if (hashes_[at] == 0) {
            hashes_[at] = hash;
            return 0;
        }
        if (hashes_[at] == hash) {
            break;
        }
    }
    // The hash came before: count the earlier ids by their texts from here on.
    exact_.emplace();
    // Rebuilds the counts that hashes cannot give. For the ids a, b, a the third call finds one a
    // here and answers 1; when two different texts only share a hash, the answer is 0 and no
    // suffix is written.
    for (size_t earlier = 0; earlier < index; ++earlier) {
        const Element& sibling = children_[earlier];
        if (const ExplicitId* id = sibling.modifier<ExplicitId>()) {
            std::string segment;
            appendExplicitId(segment, *id);
            appendComponentName(segment, sibling);
            ++(*exact_)[segment];
        }
    }
    return (*exact_)[std::string(text)]++;
}

void appendBareSegment(std::string& out, const Element& child, size_t siblingIndex) {
    if (const ExplicitId* id = child.modifier<ExplicitId>()) {
        appendExplicitId(out, *id);
    } else {
        appendIndex(out, siblingIndex);
    }
}

// Must give the text appendExplicitId gives for a size_t id, since rows made by index carry one:
// row 7 is #7 both ways.
void appendIndexId(std::string& out, size_t index) {
    out += '#';
    appendIndex(out, index);
}

std::vector<std::string> childSegments(const Element& parent, bool reportDuplicates) {
    const std::vector<Element>& children = parent.children();
    std::vector<std::string> segments;
    segments.reserve(children.size());
    SegmentWriter writer(parent, reportDuplicates);
    for (size_t index = 0; index < children.size(); ++index) {
        writer.append(index, segments.emplace_back());
    }
    return segments;
}

// A root has no siblings, so its index is 0 and no duplicate is counted.
std::string rootSegment(const Element& root) {
    std::string text;
    if (const ExplicitId* id = root.modifier<ExplicitId>()) {
        appendExplicitId(text, *id);
    } else {
        text = "0";
    }
    appendComponentName(text, root);
    return text;
}

}  // namespace platform::declarative::internal
