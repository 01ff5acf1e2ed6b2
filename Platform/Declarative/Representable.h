// An imperative view or view controller inside a declarative tree. A hosting view makes it once per
// mounted identity, updates it after each build that made a new representable value for that identity,
// and dismantles it when the identity leaves the tree. The views are the hosting view's subviews, in tree
// order, sized to the element's fixed frame when it declares width and height, else to the hosting view's
// bounds. Under a HostingController a representable's controller becomes its child (addChild, view added,
// didMove) and gets appearance callbacks with it.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Environment.h"
#include "Platform/Declarative/Export.h"

#include <memory>

namespace platform::ui {
class View;
class ViewController;
}  // namespace platform::ui

namespace platform::declarative {

class HostingController;

struct RepresentableContext {
    const Environment& environment;
    HostingController* hostingController;  // null outside a hosting controller
};

class PLATFORM_DECLARATIVE_EXPORT RepresentableBase {
public:
    virtual ~RepresentableBase() = default;
};

class PLATFORM_DECLARATIVE_EXPORT ViewRepresentable : public RepresentableBase {
public:
    virtual std::shared_ptr<ui::View> makeView(RepresentableContext& ctx) = 0;
    virtual void updateView(ui::View& view, RepresentableContext& ctx);
    virtual void dismantleView(ui::View& view);
};

class PLATFORM_DECLARATIVE_EXPORT ViewControllerRepresentable : public RepresentableBase {
public:
    virtual std::shared_ptr<ui::ViewController> makeViewController(RepresentableContext& ctx) = 0;
    virtual void updateViewController(ui::ViewController& controller, RepresentableContext& ctx);
    virtual void dismantleViewController(ui::ViewController& controller);
};

PLATFORM_DECLARATIVE_EXPORT Element representable(std::shared_ptr<ViewRepresentable> representable);
PLATFORM_DECLARATIVE_EXPORT Element representable(std::shared_ptr<ViewControllerRepresentable> representable);

}  // namespace platform::declarative
