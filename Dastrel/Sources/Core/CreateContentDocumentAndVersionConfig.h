// A file to upload as a new content document with its first version.
//
// Thread safety: a plain value.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/Data.h"

#include <optional>
#include <string>

namespace dastrel {

struct DASTREL_EXPORT CreateContentDocumentAndVersionConfig {
    std::string title;
    std::string description;
    platform::foundation::Data fileData;
    std::optional<std::string> fileName;
    std::optional<std::string> mimeType;

    bool operator==(const CreateContentDocumentAndVersionConfig&) const = default;
};

}  // namespace dastrel
