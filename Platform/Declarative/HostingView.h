// An imperative view whose content is a declarative tree: it holds the host that keeps the tree. The
// screen dump prints the tree in its place.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/Host.h"
#include "Platform/UI/View.h"

#include <memory>

namespace platform::declarative {

class PLATFORM_DECLARATIVE_EXPORT HostingView : public ui::View {
public:
    // REQUIRES: `host` is not null.
    HostingView(std::shared_ptr<Host> host, ui::Rect frame);

    Host& host() { return *host_; }
    const Host& host() const { return *host_; }

private:
    std::shared_ptr<Host> host_;
};

}  // namespace platform::declarative
