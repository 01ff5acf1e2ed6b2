// The form that script describes in the JSON text body of a file upload:
//   {"namedEntries": [{"name": n, "value": "text"} | {"name": n, "value": {"handle", "name", "type"}}]}
// where a file entry names bytes kept in the binary store by their URI ("handle").
//
// Text entries and file entries are kept apart, each in form order; fields() turns them into the parts
// of a multipart body, every text part before every file part.
//
// Thread safety: a value type; fields() calls the binary store from the calling thread.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/CumulexPluginDastrel/Binary/BinaryStore.h"
#include "Dastrel/Sources/CumulexPluginDastrel/NetworkAdapter/MultipartFormField.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/JSONFwd.h"

#include <string>
#include <vector>

namespace dastrel {

struct DASTREL_EXPORT MultipartStringField {
    std::string name;
    std::string value;
    bool operator==(const MultipartStringField&) const = default;
};

struct DASTREL_EXPORT MultipartFileHandle {
    std::string handle;
    std::string name;
    std::string type;
    bool operator==(const MultipartFileHandle&) const = default;
};

struct DASTREL_EXPORT MultipartDataField {
    std::string name;
    MultipartFileHandle value;
    bool operator==(const MultipartDataField&) const = default;
};

// A file entry's handle has no bytes in the binary store.
class DASTREL_EXPORT FormFieldError : public platform::foundation::Error {
public:
    enum class Code { noCachedData };

    explicit FormFieldError(Code code = Code::noCachedData) : code(code) {}
    std::string description() const override;

    Code code;
};

struct DASTREL_EXPORT MultiPartBody {
    // Decodes the form description. Throws nlohmann::json::exception when "namedEntries" is missing or
    // no array, or when an entry is neither a text entry nor a file entry ("Unable to decode body
    // field").
    static MultiPartBody decode(const platform::foundation::JSON& json);

    // The parts: a text part per text entry, then a file part per file entry with the bytes kept under
    // its handle. Throws FormFieldError at the first handle without bytes.
    std::vector<MultipartFormField> fields(BinaryStore& binaryStore) const;

    std::vector<MultipartStringField> stringFields;
    std::vector<MultipartDataField> dataFields;
};

}  // namespace dastrel
