// A quick action of the platform (an action by API name, optionally on a target record), with the
// display attributes the quick action service gave it (a JSON object whose keys that service owns).
// `org` and `original` can be changed on a copy.
//
// Thread safety: a value type.
#pragma once

#include "Platform/Foundation/JSON.h"
#include "Tessaline/Destination.h"
#include "Tessaline/Export.h"
#include "Tessaline/Record.h"

#include <optional>
#include <string>

namespace tessaline {

class TESSALINE_EXPORT QuickAction : public Destination {
public:
    QuickAction(std::string actionName, platform::foundation::JSON attributes, std::optional<Record> target,
                std::optional<Org> org, AnyDestination original);

    // The quick action's API name.
    const std::string& actionName() const { return actionName_; }
    const platform::foundation::JSON& attributes() const { return attributes_; }
    // The record the action runs on, if any.
    const std::optional<Record>& target() const { return target_; }
    const std::optional<Org>& org() const override { return org_; }
    void setOrg(std::optional<Org> org) { org_ = std::move(org); }
    const AnyDestination& original() const override { return original_; }
    void setOriginal(AnyDestination original) { original_ = std::move(original); }

    std::shared_ptr<const Destination> clone() const override;

private:
    std::string actionName_;
    platform::foundation::JSON attributes_;
    std::optional<Record> target_;
    std::optional<Org> org_;
    AnyDestination original_;
};

}  // namespace tessaline
