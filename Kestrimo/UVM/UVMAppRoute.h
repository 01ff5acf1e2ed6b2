// One route (tab) of an application layout document: its id, and optionally the page it opens, a
// label and icon settings. Optional members absent or null read as absent and are left out when
// written (never written as null).
//
// Thread safety: an immutable value.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/UVM/UVMPageRef.h"

#include <optional>
#include <string>

namespace kestrimo {

class KESTRIMO_EXPORT UVMAppRoute {
public:
    // Reads a route object. Throws DecodingError.
    static UVMAppRoute fromJSON(const platform::foundation::JSON& value, const CodingPath& path);
    platform::foundation::JSON toJSON() const;

    const std::string& id() const { return id_; }
    const std::optional<UVMPageRef>& pageRef() const { return pageRef_; }
    const std::optional<std::string>& label() const { return label_; }
    const std::optional<std::string>& iconColor() const { return iconColor_; }
    const std::optional<std::string>& iconURL() const { return iconURL_; }

private:
    UVMAppRoute(std::string id, std::optional<UVMPageRef> pageRef, std::optional<std::string> label,
                std::optional<std::string> iconColor, std::optional<std::string> iconURL);

    std::string id_;
    std::optional<UVMPageRef> pageRef_;
    std::optional<std::string> label_;
    std::optional<std::string> iconColor_;
    std::optional<std::string> iconURL_;
};

}  // namespace kestrimo
