// The start-up's failure when the runtime boot fails: it carries the application object the start-up
// made (the boot's own error is logged where it happens). Like a plain text error, it describes itself
// with the platform's generic text.
//
// Thread safety: immutable once made.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/Extensions/TextError.h"

#include <memory>

namespace tarvelle {

class ConfigurableApplication;

class TARVELLE_EXPORT ApplicationContainerError : public platform::foundation::Error {
public:
    static std::shared_ptr<const ApplicationContainerError> failed(std::shared_ptr<ConfigurableApplication> wendrithApp) {
        return std::make_shared<ApplicationContainerError>(std::move(wendrithApp));
    }

    explicit ApplicationContainerError(std::shared_ptr<ConfigurableApplication> wendrithApp)
        : wendrithApp(std::move(wendrithApp)) {}

    std::string description() const override { return TextError::kGenericDescription; }

    const std::shared_ptr<ConfigurableApplication> wendrithApp;
};

}  // namespace tarvelle
