/*
 * Builds a web destination whose page reference is derived from its URL.
 */
#include "Tessaline/Link.h"

#include "Platform/Foundation/JSON.h"

#include <utility>

namespace tessaline {

using platform::foundation::JSON;

// Reads url_, not the moved-from parameter; url_ must stay declared before pageReference_.
Link::Link(platform::foundation::URL url, std::optional<Org> org, AnyDestination original)
    : url_(std::move(url)),
      org_(std::move(org)),
      original_(std::move(original)),
      pageReference_("standard__webPage", JSON{{"url", url_.absoluteString()}}, std::nullopt) {}

std::shared_ptr<const Destination> Link::clone() const { return std::make_shared<const Link>(*this); }

}  // namespace tessaline
