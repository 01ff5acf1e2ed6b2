// The root of a layout document (one native screen): the top layout node and three texts carried as
// they are (`target`, `apiName`, `id`).
//
// Reading is all or nothing. Bytes that are no JSON or a top level that is not an object fail with the
// reader's DecodingError; "view", "target", "apiName" and "id" absent or null fail with
// UVMError::missingRequiredKey("definition"); a member of another JSON type fails with a DecodingError
// typeMismatch; an error inside any node fails the whole document.
//
// Thread safety: a value type; reading and writing may run on any thread.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Foundation/Data.h"

#include <string>

namespace kestrimo {

struct KESTRIMO_EXPORT UVMRoot {
    UVMRoot(UVMView view, std::string target, std::string apiName, std::string id)
        : view(std::move(view)), target(std::move(target)), apiName(std::move(apiName)), id(std::move(id)) {}

    // Reads a document from its bytes. Throws DecodingError or UVMError.
    static UVMRoot decode(const platform::foundation::Data& data);
    // Compact JSON text of the document. Throws EncodingError when a node's properties hold a value JSON
    // cannot hold.
    platform::foundation::Data encode() const;

    static UVMRoot fromJSON(const platform::foundation::JSON& value, const CodingPath& path = {});
    platform::foundation::JSON toJSON(const CodingPath& path = {}) const;

    UVMView view;
    std::string target;
    std::string apiName;
    std::string id;
};

}  // namespace kestrimo
