#include "Ravensel/BaseComponents/QuorvaneLayout.h"

#include "Platform/Declarative/Builders.h"

namespace ravensel {

namespace dcl = platform::declarative;

QuorvaneLayout::QuorvaneLayout(QVLayout direction, std::vector<dcl::Element> content)
    : direction_(direction), content_(std::move(content)) {}

dcl::Element QuorvaneLayout::getLayout() const {
    switch (direction_) {
        case QVLayout::column: return dcl::vstack({dcl::Alignment::center, 0}, spacedContent());
        case QVLayout::row: return dcl::hstack({dcl::Alignment::center, std::nullopt}, spacedContent());
    }
    return dcl::empty();
}

dcl::Element QuorvaneLayout::spacedContent() const {
    return dcl::group(dcl::forEachIndex(content_.size(),
                                        [this](size_t index) { return dcl::group(dcl::spacer(), content_[index]); }));
}

dcl::Element QuorvaneLayout::body(dcl::BuildContext&) const { return getLayout(); }

}  // namespace ravensel
