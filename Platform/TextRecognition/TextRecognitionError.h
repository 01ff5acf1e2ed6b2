// Why a recogniser could not read an image: its language data is missing, the image has no bitmap, or
// the engine failed.
//
// Thread safety: immutable.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/TextRecognition/Export.h"

#include <string>

namespace platform::textrecognition {

class PLATFORM_TEXTRECOGNITION_EXPORT TextRecognitionError : public foundation::Error {
public:
    enum class Kind { missingLanguageData, noBitmap, engineFailed };

    TextRecognitionError(Kind kind, std::string description)
        : kind_(kind), description_(std::move(description)) {}

    Kind kind() const { return kind_; }
    std::string description() const override { return description_; }

private:
    Kind kind_;
    std::string description_;
};

}  // namespace platform::textrecognition
