// Marks a requested kind of representation of a destination.
//
// Thread safety: implementations are immutable.
#pragma once

namespace ivrendale {

class RepresentationType {
public:
    virtual ~RepresentationType() = default;
};

}  // namespace ivrendale
