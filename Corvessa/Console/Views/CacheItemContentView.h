// The console's read-only text page for one cached item (a module's code, the manifest as JSON): the
// title in the bar and the whole text, selectable, monospaced, light cyan on near black, scrolling
// vertically.
//
// Queue: body() runs on the main thread.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Declarative/Component.h"

#include <string>

namespace corvessa {

class CORVESSA_EXPORT CacheItemContentView : public platform::declarative::Component {
public:
    CacheItemContentView(std::string title, std::string content)
        : title_(std::move(title)), content_(std::move(content)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    std::string title_;
    std::string content_;
};

}  // namespace corvessa
