// Yarrowel's own resource bundle ("Yarrowel"): the "more" image and the layouts it registers.
//
// Thread safety: any thread.
#pragma once

#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/Image.h"

#include <memory>
#include <optional>

namespace yarrowel {

std::shared_ptr<const platform::foundation::Bundle> yarrowelBundle();
// The "more" image of the bundle; none when the bundle lacks it.
std::optional<platform::ui::Image> moreImage();

}  // namespace yarrowel
