// One content upload recorded before the record-data library was ready.
//
// Thread safety: immutable after creation; held by std::shared_ptr and equal only to itself.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/Core/AdapterResult.h"
#include "Dastrel/Sources/Core/CreateContentDocumentAndVersionConfig.h"
#include "Dastrel/Sources/Core/CreateContentVersionConfig.h"

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace dastrel {

// Which upload: a new document with its first version, or a new version of an existing document.
using ContentVersionOperationType = std::variant<CreateContentDocumentAndVersionConfig, CreateContentVersionConfig>;

class DASTREL_EXPORT ContentVersionOperation {
public:
    ContentVersionOperation(ContentVersionOperationType operation,
                            std::optional<std::map<std::string, std::string>> metadata, AdapterCallback callback)
        : operation(std::move(operation)), metadata(std::move(metadata)), callback(std::move(callback)) {}
    ContentVersionOperation(const ContentVersionOperation&) = delete;
    ContentVersionOperation& operator=(const ContentVersionOperation&) = delete;

    const ContentVersionOperationType operation;
    const std::optional<std::map<std::string, std::string>> metadata;
    const AdapterCallback callback;
};

}  // namespace dastrel
