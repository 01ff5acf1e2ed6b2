// A destination that asks for a summary of what `original` shows; it carries nothing else.
//
// Thread safety: an immutable value.
#pragma once

#include "Ivrendale/Export.h"
#include "Tessaline/Destination.h"

#include <memory>
#include <optional>
#include <utility>

namespace ivrendale {

class IVRENDALE_EXPORT Summary : public tessaline::Destination {
public:
    Summary(std::optional<tessaline::Org> org, tessaline::AnyDestination original)
        : org_(std::move(org)), original_(std::move(original)) {}

    const std::optional<tessaline::Org>& org() const override { return org_; }
    const tessaline::AnyDestination& original() const override { return original_; }

    std::shared_ptr<const tessaline::Destination> clone() const override {
        return std::make_shared<const Summary>(*this);
    }

private:
    std::optional<tessaline::Org> org_;
    tessaline::AnyDestination original_;
};

}  // namespace ivrendale
