// Marks anything a plugin hands out to show a destination (a view or a view controller).
//
// Thread safety: representations belong to the main thread.
#pragma once

namespace ivrendale {

class Representation {
public:
    virtual ~Representation() = default;
};

}  // namespace ivrendale
