// The application layout document: who the application is (type, API name, label, logo, id) and its
// routes, one per tab, in document order. Every member is required.
//
// Reading is all or nothing and raises only the reader's DecodingError: keyNotFound for a missing
// member, valueNotFound for a null one, typeMismatch for another JSON type, dataCorrupted for bytes
// that are no JSON; a route or page reference that fails fails the document.
//
// Thread safety: an immutable value.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/UVM/UVMAppRoute.h"
#include "Platform/Foundation/Data.h"

#include <string>
#include <vector>

namespace kestrimo {

class KESTRIMO_EXPORT UVMAppType {
public:
    // Reads a document from its bytes. Throws DecodingError.
    static UVMAppType decode(const platform::foundation::Data& data);
    static UVMAppType fromJSON(const platform::foundation::JSON& value, const CodingPath& path = {});
    platform::foundation::JSON toJSON() const;

    const std::string& appType() const { return appType_; }
    const std::string& apiName() const { return apiName_; }
    const std::string& label() const { return label_; }
    const std::string& logo() const { return logo_; }
    const std::string& id() const { return id_; }
    const std::vector<UVMAppRoute>& routes() const { return routes_; }

private:
    UVMAppType(std::string appType, std::string apiName, std::string label, std::string logo, std::string id,
               std::vector<UVMAppRoute> routes);

    std::string appType_;
    std::string apiName_;
    std::string label_;
    std::string logo_;
    std::string id_;
    std::vector<UVMAppRoute> routes_;
};

}  // namespace kestrimo
