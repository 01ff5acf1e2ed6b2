// A plugin that offers a primer of its own.
//
// Thread safety: as Plugin.
#pragma once

#include "Ivrendale/Export.h"
#include "Ivrendale/Primeable.h"
#include "Tessaline/Plugin.h"

#include <memory>

namespace ivrendale {

class IVRENDALE_EXPORT PrimeablePlugin : public virtual tessaline::Plugin {
public:
    virtual std::shared_ptr<Primeable> primer() const = 0;
};

}  // namespace ivrendale
