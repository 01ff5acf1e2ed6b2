// One part of a multipart/form-data body: a named text, or named file bytes with their file name and
// MIME type.
//
// Thread safety: a value type.
#pragma once

#include "Dastrel/Export.h"
#include "Platform/Foundation/Data.h"

#include <string>
#include <variant>

namespace dastrel {

struct DASTREL_EXPORT MultipartFormField {
    struct Text {
        std::string name;
        std::string value;
        bool operator==(const Text&) const = default;
    };
    struct File {
        std::string name;
        platform::foundation::Data value;
        std::string filename;
        std::string type;
        bool operator==(const File&) const = default;
    };

    static MultipartFormField text(std::string name, std::string value) {
        return {Text{std::move(name), std::move(value)}};
    }
    static MultipartFormField data(std::string name, platform::foundation::Data value, std::string filename,
                                   std::string type) {
        return {File{std::move(name), std::move(value), std::move(filename), std::move(type)}};
    }

    bool operator==(const MultipartFormField&) const = default;

    std::variant<Text, File> kind;
};

}  // namespace dastrel
