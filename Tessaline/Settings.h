// The settings screen, optionally in debug mode. `org` and `original` can be changed on a copy.
//
// Thread safety: a value type.
#pragma once

#include "Tessaline/Destination.h"
#include "Tessaline/Export.h"

namespace tessaline {

class TESSALINE_EXPORT Settings : public Destination {
public:
    Settings(bool debugMode, std::optional<Org> org, AnyDestination original)
        : debugMode_(debugMode), org_(std::move(org)), original_(std::move(original)) {}

    bool debugMode() const { return debugMode_; }
    const std::optional<Org>& org() const override { return org_; }
    void setOrg(std::optional<Org> org) { org_ = std::move(org); }
    const AnyDestination& original() const override { return original_; }
    void setOriginal(AnyDestination original) { original_ = std::move(original); }

    std::shared_ptr<const Destination> clone() const override { return std::make_shared<const Settings>(*this); }

private:
    bool debugMode_;
    std::optional<Org> org_;
    AnyDestination original_;
};

}  // namespace tessaline
