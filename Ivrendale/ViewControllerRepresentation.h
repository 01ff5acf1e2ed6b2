// A destination shown as a view controller, with how it wants to be presented.
//
// Thread safety: main thread only.
#pragma once

#include "Ivrendale/Export.h"
#include "Ivrendale/Representation.h"
#include "Platform/UI/UI.h"
#include "Tessaline/DestinationController.h"

#include <memory>
#include <optional>
#include <string>

namespace ivrendale {

class IVRENDALE_EXPORT ViewControllerRepresentation : public virtual Representation {
public:
    virtual std::optional<std::string> name() const = 0;
    virtual void setName(std::optional<std::string> name) = 0;
    virtual std::shared_ptr<platform::ui::ViewController> viewController() = 0;
    virtual tessaline::DestinationController::Presentation preferredPresentation() = 0;
};

}  // namespace ivrendale
