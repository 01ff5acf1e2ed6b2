// An imperative view whose content is a declarative tree: it holds the host that keeps the tree, and after
// each render places the views of the tree's representables as its subviews, in tree order
// (Representable.h). The screen dump prints the tree in its place.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/Host.h"
#include "Platform/UI/View.h"

#include <map>
#include <memory>
#include <string>

namespace platform::declarative {

class HostingController;
class RepresentableBase;
struct RepresentableContext;
struct RepresentableSpec;

class PLATFORM_DECLARATIVE_EXPORT HostingView : public ui::View {
public:
    // REQUIRES: `host` is not null; made with ui::make (didInit starts following the host's renders).
    // `controller` (may be empty) receives representables' controllers as children.
    HostingView(std::shared_ptr<Host> host, ui::Rect frame, std::weak_ptr<HostingController> controller = {});
    void didInit() override;

    Host& host() { return *host_; }
    const Host& host() const { return *host_; }
    // The view that shows `representable` of the latest tree; null when it is not mounted.
    std::shared_ptr<ui::View> representableView(const RepresentableBase& representable) const;

private:
    struct Mounted {
        std::shared_ptr<RepresentableBase> value;
        std::shared_ptr<ui::View> view;
        std::shared_ptr<ui::ViewController> controller;
    };

    void placeRepresentables();
    Mounted mount(const Element& element, RepresentableContext& ctx);
    void dismantle(Mounted& mounted);

    std::shared_ptr<Host> host_;
    std::weak_ptr<HostingController> controller_;
    std::map<std::string, Mounted> mounted_;  // by identity key
};

}  // namespace platform::declarative
