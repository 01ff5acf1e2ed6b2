/*
 * Turns a spacing size into the frame of a rectangle, asking getFrameDimension() once per axis;
 * only the axis given at construction can have an extent.
 */
#include "Ravensel/BaseComponents/QuorvaneSpacing.h"

#include "Platform/Declarative/Builders.h"

namespace ravensel {

namespace dcl = platform::declarative;

QuorvaneSpacing::QuorvaneSpacing(QVSpacingOrientation orientation, QVSpacing size)
    : orientation_(orientation), size_(size) {}

double QuorvaneSpacing::getFrameDimension(QVSpacingOrientation orientation) const {
    return orientation == orientation_ ? rawValue(size_) : 0;
}

// A vertical medium spacing, for example, gets width 0 and height 16.
dcl::Element QuorvaneSpacing::body(dcl::BuildContext&) const {
    return dcl::rectangle()
        .frame({.width = getFrameDimension(QVSpacingOrientation::horizontal),
                .height = getFrameDimension(QVSpacingOrientation::vertical),
                .alignment = dcl::Alignment::center})
        .background(platform::ui::Color::clear());
}

}  // namespace ravensel
