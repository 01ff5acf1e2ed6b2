// An organisation on the platform, optionally reached through one of its communities. Users and
// destinations carry the organisation they belong to.
//
// Thread safety: an immutable value.
#pragma once

#include "Tessaline/Community.h"
#include "Tessaline/Export.h"

#include <optional>
#include <string>
#include <utility>

namespace tessaline {

class TESSALINE_EXPORT Org {
public:
    Org(std::string id, std::optional<Community> community) : id_(std::move(id)), community_(std::move(community)) {}

    const std::string& id() const { return id_; }
    const std::optional<Community>& community() const { return community_; }

private:
    std::string id_;
    std::optional<Community> community_;
};

}  // namespace tessaline
