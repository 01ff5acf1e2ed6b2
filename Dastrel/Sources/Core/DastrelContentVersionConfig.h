// The adapter configuration of a content upload: the document's title and description and a
// `FileData` that names the stored bytes by their binary-store handle instead of carrying them.
//
// Thread safety: plain values.
#pragma once

#include "Platform/Foundation/JSONFwd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dastrel {

struct FileData {
    std::optional<std::string> handle;
    std::string name;
    std::string type;
    std::int64_t size = 0;
    bool isFileReference = true;

    bool operator==(const FileData&) const = default;
};

struct DastrelContentVersionConfig {
    std::string title;
    std::string description;
    std::optional<std::string> contentDocumentId;
    FileData fileData;

    bool operator==(const DastrelContentVersionConfig&) const = default;
};

// Keys "handle" (when present), "name", "isFileReference", "size", "type".
void to_json(platform::foundation::JSON& json, const FileData& fileData);
void from_json(const platform::foundation::JSON& json, FileData& fileData);
// Keys "title", "description", "contentDocumentId" (when present), "fileData".
void to_json(platform::foundation::JSON& json, const DastrelContentVersionConfig& config);
void from_json(const platform::foundation::JSON& json, DastrelContentVersionConfig& config);

}  // namespace dastrel
