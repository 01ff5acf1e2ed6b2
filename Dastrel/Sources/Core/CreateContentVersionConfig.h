// A file to upload as a new version of the existing content document `contentDocumentId`.
//
// Thread safety: a plain value.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/Data.h"

#include <optional>
#include <string>

namespace dastrel {

struct DASTREL_EXPORT CreateContentVersionConfig {
    std::string title;
    std::string description;
    std::string contentDocumentId;
    platform::foundation::Data fileData;
    std::optional<std::string> fileName;
    std::optional<std::string> mimeType;

    bool operator==(const CreateContentVersionConfig&) const = default;
};

}  // namespace dastrel
