// A community of an organisation: a site through which outside users reach the organisation's data.
//
// Thread safety: an immutable value.
#pragma once

#include "Tessaline/Export.h"

#include <string>
#include <utility>

namespace tessaline {

class TESSALINE_EXPORT Community {
public:
    explicit Community(std::string id) : id_(std::move(id)) {}

    const std::string& id() const { return id_; }

private:
    std::string id_;
};

}  // namespace tessaline
