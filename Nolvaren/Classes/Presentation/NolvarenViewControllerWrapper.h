// Puts a hybrid page controller into a declarative view: making the platform controller returns the
// controller it was given; updating it does nothing.
//
// Thread safety: main thread only.
#pragma once

#include "Nolvaren/Classes/Presentation/NolvarenViewController.h"
#include "Nolvaren/Export.h"
#include "Platform/Declarative/Representable.h"

#include <memory>

namespace nolvaren {

class NOLVAREN_EXPORT NolvarenViewControllerWrapper : public platform::declarative::ViewControllerRepresentable {
public:
    explicit NolvarenViewControllerWrapper(std::shared_ptr<NolvarenViewController> viewController)
        : viewController_(std::move(viewController)) {}

    const std::shared_ptr<NolvarenViewController>& viewController() const { return viewController_; }

    std::shared_ptr<platform::ui::ViewController> makeViewController(platform::declarative::RepresentableContext&) override {
        return viewController_;
    }

private:
    const std::shared_ptr<NolvarenViewController> viewController_;
};

}  // namespace nolvaren
