// The error of the JSON reading layer: input that is no JSON, a member of the wrong JSON type, a
// required member missing, or a required member that is null. Records that read themselves from JSON
// throw it; callers tell it apart from the records' own errors (UVMError) and from transport errors.
//
// Thread safety: immutable once made.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/UVM/JSONCodingKeys.h"
#include "Platform/Foundation/Error.h"

#include <string>
#include <vector>

namespace kestrimo {

class KESTRIMO_EXPORT DecodingError : public platform::foundation::Error {
public:
    enum class Kind {
        typeMismatch,   // the value has another JSON type than the one expected
        valueNotFound,  // the value is JSON null where a value is required
        keyNotFound,    // a required member is missing
        dataCorrupted,  // the bytes are not JSON
    };

    DecodingError(Kind kind, std::vector<JSONCodingKeys> codingPath, std::string debugDescription);

    Kind kind() const { return kind_; }
    // The keys from the document root to the offending value.
    const std::vector<JSONCodingKeys>& codingPath() const { return codingPath_; }
    const std::string& debugDescription() const { return debugDescription_; }
    // The kind, the dotted coding path and the debug description.
    std::string description() const override;

private:
    Kind kind_;
    std::vector<JSONCodingKeys> codingPath_;
    std::string debugDescription_;
};

// "a.b.0.c": the coding path as one text.
KESTRIMO_EXPORT std::string codingPathText(const std::vector<JSONCodingKeys>& codingPath);

}  // namespace kestrimo
