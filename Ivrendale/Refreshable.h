// Something that can refresh what it shows.
//
// Thread safety: as the implementation states.
#pragma once

namespace ivrendale {

class Refreshable {
public:
    virtual ~Refreshable() = default;

    virtual void refresh() = 0;
};

}  // namespace ivrendale
