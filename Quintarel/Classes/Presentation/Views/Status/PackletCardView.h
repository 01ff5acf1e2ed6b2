// The offline screens' card: an optional header above a white content area that takes the full width,
// with rounded corners (radius 8, continuous). The card adds no padding: the content brings its own
// insets. Made with only a content, the header takes no space.
//
// Thread safety: a value; its body is built on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Quintarel/Export.h"

#include <functional>

namespace quintarel {

class QUINTAREL_EXPORT PackletCardView final : public platform::declarative::Component {
public:
    using Builder = std::function<platform::declarative::Element()>;

    PackletCardView(Builder header, Builder content);
    explicit PackletCardView(Builder content);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const Builder header;
    const Builder content;
};

}  // namespace quintarel
