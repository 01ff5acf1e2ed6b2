// Turns page reference JSON text into the matching destination.
//
// "standard__recordPage" becomes a Record, "standard__objectPage" an ObjectHome, "standard__webPage" a
// Link; every other type (compared exactly, case-sensitive) becomes a PageReferenceDestination. The
// destination carries the page reference exactly as read: the type, the "attributes" object (empty when
// absent or not an object) and the "state" object (none when absent or not an object).
//
// Thread safety: a pure function; may be called from any thread.
#pragma once

#include "Tessaline/Destination.h"
#include "Tessaline/Export.h"

#include <optional>
#include <string_view>

namespace tessaline {

class TESSALINE_EXPORT DestinationFactory {
public:
    DestinationFactory() = delete;

    // The destination that `pageReference` describes, with `org` and `original` stored unchanged.
    // Returns nothing, and never throws, when the text is not strict JSON with an object at the top, when
    // "type" is missing or not a string, or when a known type lacks its required string attribute
    // ("recordId"; "objectApiName"; "url", which must also parse as a URL).
    static AnyDestination create(std::string_view pageReference, std::optional<Org> org,
                                 AnyDestination original) noexcept;
};

}  // namespace tessaline
