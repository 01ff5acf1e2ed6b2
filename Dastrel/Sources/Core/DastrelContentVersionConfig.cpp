/*
 * Codes the upload configuration and its nested file description as JSON objects. Encoding and
 * decoding use the same keys, and the configuration's converters reach those of FileData through
 * the JSON library's overload lookup.
 */
#include "Dastrel/Sources/Core/DastrelContentVersionConfig.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/JSONInteger.h"

namespace dastrel {

using platform::foundation::JSON;

void to_json(JSON& json, const FileData& fileData) {
    json = JSON::object();
    platform::foundation::encodeOptional(json, "handle", fileData.handle);
    json["name"] = fileData.name;
    json["isFileReference"] = fileData.isFileReference;
    json["size"] = fileData.size;
    json["type"] = fileData.type;
}

void from_json(const JSON& json, FileData& fileData) {
    fileData.handle = platform::foundation::decodeOptional<std::string>(json, "handle");
    fileData.name = json.at("name").get<std::string>();
    // The struct's defaults do not stand in for absent keys: at() throws even for this flag, which
    // is true in a new FileData.
    fileData.isFileReference = json.at("isFileReference").get<bool>();
    fileData.size = platform::foundation::integerMember<std::int64_t>(json, "size");
    fileData.type = json.at("type").get<std::string>();
}

void to_json(JSON& json, const DastrelContentVersionConfig& config) {
    json = JSON::object();
    json["title"] = config.title;
    json["description"] = config.description;
    platform::foundation::encodeOptional(json, "contentDocumentId", config.contentDocumentId);
    json["fileData"] = config.fileData;
}

void from_json(const JSON& json, DastrelContentVersionConfig& config) {
    config.title = json.at("title").get<std::string>();
    config.description = json.at("description").get<std::string>();
    config.contentDocumentId = platform::foundation::decodeOptional<std::string>(json, "contentDocumentId");
    // Decoded last and in place, so an exception from the file description leaves the fields above
    // already overwritten.
    config.fileData = json.at("fileData").get<FileData>();
}

}  // namespace dastrel
