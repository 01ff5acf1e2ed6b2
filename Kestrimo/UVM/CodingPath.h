// The coding path of a value being read or written, kept as links on the stack: each nested level
// adds one key and points to its parent's path, so descending costs the same at any depth. The full
// list of keys is made only when an error reports it.
//
// A path made from a list of keys is a root (a reader started inside a larger document); a path made
// from a parent and a key must not outlive the parent, so paths live in locals and arguments only.
//
// Thread safety: immutable once made; readable from several threads while its parents live.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/UVM/JSONCodingKeys.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace kestrimo {

class KESTRIMO_EXPORT CodingPath {
public:
    // The root of a document.
    CodingPath() = default;
    // A root at `keys`.
    CodingPath(std::initializer_list<JSONCodingKeys> keys) : keys_(keys) {}
    // `parent` followed by `key`. REQUIRES: `parent` outlives the new path.
    CodingPath(const CodingPath& parent, JSONCodingKeys key) : parent_(&parent), keys_{std::move(key)} {}

    CodingPath(const CodingPath&) = delete;
    CodingPath& operator=(const CodingPath&) = delete;

    // Every key from the document root to this value.
    std::vector<JSONCodingKeys> keys() const;

private:
    const CodingPath* parent_ = nullptr;
    // The keys this path adds after its parent's.
    std::vector<JSONCodingKeys> keys_;
};

}  // namespace kestrimo
