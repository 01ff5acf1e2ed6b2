// A page-filling message of the offline records page: a 160 x 160 image asset of Quintarel's bundle (an
// empty space of that size when the bundle lacks it), a bold title and a description, centred on the
// light grey page colour. Title and description are shown as given (callers localise them).
//
// Thread safety: a value; its body is built on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Quintarel/Export.h"

#include <string>

namespace quintarel {

class QUINTAREL_EXPORT FullScreenStatusView final : public platform::declarative::Component {
public:
    FullScreenStatusView(std::string imageAssetName, std::string title, std::string description);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::string imageAssetName;
    const std::string title;
    const std::string description;
};

}  // namespace quintarel
