// The lookup of the scanner's user-visible texts: the table "Localizable" of the main bundle (the
// scanner is compiled into the host program). The English text is the key; a key without an entry is
// its own text.
//
// Thread safety: may be called from any thread.
#pragma once

#include "CumulexPluginDocumentScanner/Export.h"

#include <string>

namespace cumulexplugindocumentscanner {

// The localised text for `key`; `comment` only documents the text.
CUMULEXPLUGINDOCUMENTSCANNER_EXPORT std::string localized(const std::string& key, const std::string& comment = "");

}  // namespace cumulexplugindocumentscanner
