#include "Wendrith/Classes/WendrithBundle.h"

#include "Platform/Foundation/Bundle.h"

namespace wendrith {

std::shared_ptr<const platform::foundation::Bundle> wendrithBundle() {
    return platform::foundation::Bundle::named("Wendrith");
}

platform::ui::Image wendrithImage(const std::string& name) {
    return platform::ui::Image::named(name, wendrithBundle()).value_or(platform::ui::Image());
}

}  // namespace wendrith
