// The identity rule shared by the host, the driver and the dump: an element's segment is its explicit id
// ("#" and the id's text, "/" and "%" escaped) or else its index among its siblings; a component's segment
// adds ":" and its type name. Duplicate explicit ids among siblings get "~1", "~2"... in order. The children
// of a lazy container are the ones it built: child 0's index is the container's first child index
// (ElementAccess), and duplicates are counted among the built children only.
//
// Thread safety: any thread.
#pragma once

#include "Platform/Declarative/Element.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// Writes the segments of one parent's children in order, each appended to a caller's text, without making
// a string per child: the host's form of childSegments().
class SegmentWriter {
public:
    // `reportDuplicates` as for childSegments().
    SegmentWriter(const Element& parent, bool reportDuplicates);
    // Children that a parent held, whose child 0 had the sibling index `firstIndex`.
    SegmentWriter(const std::vector<Element>& children, uint32_t firstIndex, bool reportDuplicates);
    // Appends the segment of the parent's child `index` to `out`. REQUIRES: called for each child in order.
    void append(size_t index, std::string& out);

private:
    // Counts `text` among the explicit ids written so far; answers how many came before it.
    int countEarlier(std::string_view text, size_t index);

    const std::vector<Element>& children_;
    const uint32_t firstIndex_;
    const bool reportDuplicates_;
    // The hashes of the explicit ids written, an open table made at the first one (most parents have none).
    std::vector<uint64_t> hashes_;
    // The explicit ids by text with their counts, made when a hash comes twice (a duplicate, or two ids
    // with one hash).
    std::optional<std::unordered_map<std::string, int>> exact_;
};

// Appends a segment without a component's type name or a duplicate's suffix: the explicit id part, or
// `siblingIndex`. (Rows that are not made yet have no type.)
void appendBareSegment(std::string& out, const Element& child, size_t siblingIndex);
// Appends the segment of an index id ("#" and the number), as a row made on demand has.
void appendIndexId(std::string& out, size_t index);

// FNV-1a over the bytes of `text`, continued from `hash` (the hash of the text before it): the hash of a key
// grows with the key.
inline uint64_t continueHash(uint64_t hash, std::string_view text) {
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}
constexpr uint64_t kEmptyKeyHash = 14695981039346656037ULL;
inline uint64_t keyHash(std::string_view key) { return continueHash(kEmptyKeyHash, key); }

// The key of the element being expanded and its hash, kept as one growing text: descending appends "/" and
// a segment, returning truncates.
class KeyPath {
public:
    explicit KeyPath(std::string key) : text_(std::move(key)), hash_(keyHash(text_)) {}

    const std::string& text() const { return text_; }
    uint64_t hash() const { return hash_; }

    // Where pop() returns to.
    struct Mark {
        size_t size;
        uint64_t hash;
    };
    // Descends to the child `index` of the parent `segments` writes for.
    Mark push(SegmentWriter& segments, size_t index) {
        const Mark mark{text_.size(), hash_};
        text_ += '/';
        segments.append(index, text_);
        hash_ = continueHash(hash_, std::string_view(text_).substr(mark.size));
        return mark;
    }
    // Descends by a segment given as text.
    Mark push(std::string_view segment) {
        const Mark mark{text_.size(), hash_};
        text_ += '/';
        text_ += segment;
        hash_ = continueHash(hash_, std::string_view(text_).substr(mark.size));
        return mark;
    }
    void pop(Mark mark) {
        text_.resize(mark.size);
        hash_ = mark.hash;
    }

private:
    std::string text_;
    uint64_t hash_;
};

}  // namespace platform::declarative::internal
