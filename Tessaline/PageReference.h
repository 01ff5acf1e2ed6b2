// The platform's own description of a page: a page type ("standard__recordPage", ...), type-specific
// attributes and an optional state.
//
// Only destinations and the destination factory make page references. `attributes` is a JSON object;
// `state`, when present, is a JSON object too.
//
// Thread safety: an immutable value.
#pragma once

#include "Platform/Foundation/JSON.h"
#include "Tessaline/Export.h"

#include <optional>
#include <string>
#include <utility>

namespace tessaline {

class DestinationFactory;
class Link;
class ObjectHome;
class Record;

class TESSALINE_EXPORT PageReference {
public:
    const std::string& type() const { return type_; }
    const platform::foundation::JSON& attributes() const { return attributes_; }
    const std::optional<platform::foundation::JSON>& state() const { return state_; }

private:
    friend class DestinationFactory;
    friend class Link;
    friend class ObjectHome;
    friend class Record;

    PageReference(std::string type, platform::foundation::JSON attributes,
                  std::optional<platform::foundation::JSON> state)
        : type_(std::move(type)), attributes_(std::move(attributes)), state_(std::move(state)) {}

    std::string type_;
    platform::foundation::JSON attributes_;
    std::optional<platform::foundation::JSON> state_;
};

}  // namespace tessaline
