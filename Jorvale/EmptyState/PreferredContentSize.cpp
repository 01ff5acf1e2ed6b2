/*
 * Turns raw bytes into two doubles and passes them to the controller.
 */
#include "Jorvale/EmptyState/PreferredContentSize.h"

#include "Platform/UI/ViewController.h"

#include <cstring>

namespace jorvale {

void configurePreferredContentSize(platform::ui::ViewController& controller, const platform::foundation::Data& buffer) {
    double dimensions[2] = {0, 0};
    // Copying bytes works whatever the alignment of the buffer's data.
    if (buffer.size() >= sizeof dimensions) std::memcpy(dimensions, buffer.data(), sizeof dimensions);
    controller.setPreferredContentSize({dimensions[0], dimensions[1]});
}

}  // namespace jorvale
