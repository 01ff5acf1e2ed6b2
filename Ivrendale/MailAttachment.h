// A file attached to a mail message: its bytes, MIME type and file name.
//
// Thread safety: a value type.
#pragma once

#include "Ivrendale/Export.h"
#include "Platform/Foundation/Data.h"

#include <string>
#include <utility>

namespace ivrendale {

struct IVRENDALE_EXPORT MailAttachment {
    MailAttachment(platform::foundation::Data attachment, std::string mimeType, std::string fileName)
        : attachment(std::move(attachment)), mimeType(std::move(mimeType)), fileName(std::move(fileName)) {}

    platform::foundation::Data attachment;
    std::string mimeType;
    std::string fileName;
};

}  // namespace ivrendale
