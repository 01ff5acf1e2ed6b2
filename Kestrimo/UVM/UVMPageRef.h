// The page reference of an application route: a page type and its text attributes. Further members of
// the document's page reference (such as "state") are not kept, so the written form has only "type"
// and "attributes".
//
// Thread safety: an immutable value.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/UVM/CodingPath.h"
#include "Kestrimo/UVM/JSONCodingKeys.h"
#include "Platform/Foundation/JSONFwd.h"

#include <map>
#include <string>
#include <vector>

namespace kestrimo {

class KESTRIMO_EXPORT UVMPageRef {
public:
    // Reads a page reference: "type" a string and "attributes" an object whose members are all
    // strings, both required. Throws DecodingError.
    static UVMPageRef fromJSON(const platform::foundation::JSON& value, const CodingPath& path);
    // {"type": ..., "attributes": {...}}.
    platform::foundation::JSON toJSON() const;

    const std::string& type() const { return type_; }
    const std::map<std::string, std::string>& attributes() const { return attributes_; }

private:
    UVMPageRef(std::string type, std::map<std::string, std::string> attributes)
        : type_(std::move(type)), attributes_(std::move(attributes)) {}

    std::string type_;
    std::map<std::string, std::string> attributes_;
};

}  // namespace kestrimo
