// The text of a mail message and whether it is HTML rather than plain text.
//
// Thread safety: a value type.
#pragma once

#include "Ivrendale/Export.h"

#include <string>
#include <utility>

namespace ivrendale {

struct IVRENDALE_EXPORT MailBody {
    MailBody(std::string body, bool isHTML) : body(std::move(body)), isHTML(isHTML) {}

    std::string body;
    bool isHTML;
};

}  // namespace ivrendale
