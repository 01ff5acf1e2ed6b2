/*
 * Ties a temporary folder and the process-wide data root to one object's lifetime.
 */
#include "TestSupport/ContractDoubles/TemporaryDataRoot.h"

#include "Platform/Foundation/ApplicationData.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace testsupport {

using platform::foundation::ApplicationData;

TemporaryDataRoot::TemporaryDataRoot(const std::string& prefix) {
    // `mkdtemp` replaces the six X characters in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary data root");
    path_ = pattern;
    ApplicationData::setRoot(path_);
}

TemporaryDataRoot::~TemporaryDataRoot() {
    ApplicationData::setRoot({});
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport
