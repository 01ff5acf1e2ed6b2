// The adapter configuration of a content upload: the document's title and description and a
// `FileData` that names the stored bytes by their binary-store handle instead of carrying them.
//
// Thread safety: plain values.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/JSONFwd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dastrel {

struct DASTREL_EXPORT FileData {
    std::optional<std::string> handle;
    std::string name;
    std::string type;
    std::int64_t size = 0;
    bool isFileReference = true;

    bool operator==(const FileData&) const = default;
};

struct DASTREL_EXPORT DastrelContentVersionConfig {
    std::string title;
    std::string description;
    std::optional<std::string> contentDocumentId;
    FileData fileData;

    bool operator==(const DastrelContentVersionConfig&) const = default;
};

// Keys "handle" (when present), "name", "isFileReference", "size", "type".
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const FileData& fileData);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, FileData& fileData);
// Keys "title", "description", "contentDocumentId" (when present), "fileData".
DASTREL_EXPORT void to_json(platform::foundation::JSON& json, const DastrelContentVersionConfig& config);
DASTREL_EXPORT void from_json(const platform::foundation::JSON& json, DastrelContentVersionConfig& config);

}  // namespace dastrel
