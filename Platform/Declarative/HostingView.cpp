/*
 * Keeps the subviews made by a tree's representables in step with each render. An observer
 * registered on the host places them and then has the controller refresh its navigation item.
 * Placement compares the identity keys found in the new tree with mounted_, which lasts between
 * renders: lost keys are dismantled first, then new ones are mounted and kept ones updated if
 * their representable was replaced. A view thus survives rebuilds as long as its key does.
 */
#include "Platform/Declarative/HostingView.h"

#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Declarative/Internal/HostCore.h"
#include "Platform/Declarative/Internal/Identity.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Declarative/Representable.h"

#include <set>
#include <utility>
#include <vector>

namespace platform::declarative {

namespace {

using Found = std::vector<std::pair<std::string, const Element*>>;

// Segments run parallel to the children, so one index serves both. The stored pointers borrow from
// the host's tree and hold only until it is rebuilt.
void collectRepresentables(const Element& element, const std::string& key, Found& into) {
    if (element.kind() == ElementKind::representable) into.emplace_back(key, &element);
    const std::vector<std::string> segments = internal::childSegments(element);
    for (size_t index = 0; index < segments.size(); ++index) {
        collectRepresentables(element.children()[index], internal::childKey(key, segments[index]), into);
    }
}

}  // namespace

HostingView::HostingView(std::shared_ptr<Host> host, ui::Rect frame, std::weak_ptr<HostingController> controller)
    : View(frame), host_(std::move(host)), controller_(std::move(controller)) {}

void HostingView::didInit() {
    View::didInit();
    // Captured weakly: this view owns the host, which keeps the observer, so a strong capture
    // would form a cycle. weak_from_this() is still empty in the constructor, hence didInit().
    host_->setRenderObserver([weak = weak_from_this()] {
        auto self = std::static_pointer_cast<HostingView>(weak.lock());
        if (!self) return;
        self->placeRepresentables();
        if (auto controller = self->controller_.lock()) controller->updateNavigationItem();
    });
}

void HostingView::placeRepresentables() {
    // The host counts the representables it holds: most trees have none, and walking them costs as much
    // as a render.
    if (mounted_.empty() && !internal::HostAccess::core(*host_).holdsRepresentables()) return;
    Found found;
    collectRepresentables(host_->tree(), internal::rootSegment(host_->tree()), found);
    std::set<std::string> present;
    for (const auto& [key, element] : found) present.insert(key);
    // With A and B mounted and B and C found, A is dismantled here, then B takes subview index 0
    // and C is mounted at 1.
    for (auto it = mounted_.begin(); it != mounted_.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        dismantle(it->second);
        it = mounted_.erase(it);
    }
    auto controller = controller_.lock();
    RepresentableContext ctx{host_->environment(), controller.get()};
    size_t index = 0;
    for (const auto& [key, element] : found) {
        const auto& value = element->spec<RepresentableSpec>().representable;
        auto it = mounted_.find(key);
        if (it == mounted_.end()) {
            it = mounted_.emplace(key, mount(*element, ctx)).first;
            insertSubview(it->second.view, index++);
            // Comes after the view is inserted; mount() has already made the controller a child.
            if (it->second.controller && controller) it->second.controller->didMove(controller.get());
            continue;
        }
        // Compares pointers, not contents: a subtree the host kept brings the same object and
        // skips the update.
        if (it->second.value != value) {
            it->second.value = value;
            if (auto* view = dynamic_cast<ViewRepresentable*>(value.get())) view->updateView(*it->second.view, ctx);
            if (auto* made = dynamic_cast<ViewControllerRepresentable*>(value.get())) {
                made->updateViewController(*it->second.controller, ctx);
            }
        }
        insertSubview(it->second.view, index++);
    }
}

std::shared_ptr<ui::View> HostingView::representableView(const RepresentableBase& representable) const {
    for (const auto& [key, mounted] : mounted_) {
        if (mounted.value.get() == &representable) return mounted.view;
    }
    return nullptr;
}

HostingView::Mounted HostingView::mount(const Element& element, RepresentableContext& ctx) {
    Mounted mounted{element.spec<RepresentableSpec>().representable, nullptr, nullptr};
    if (auto* view = dynamic_cast<ViewRepresentable*>(mounted.value.get())) {
        mounted.view = view->makeView(ctx);
    } else if (auto* controller = dynamic_cast<ViewControllerRepresentable*>(mounted.value.get())) {
        mounted.controller = controller->makeViewController(ctx);
        if (ctx.hostingController) ctx.hostingController->addChild(mounted.controller);
        mounted.view = mounted.controller->view();
    }
    const auto* frame = element.modifier<Frame>();
    // Needs both dimensions: a width alone falls back to the full bounds, while 100 by 50 gives
    // that size at the origin.
    const bool fixed = frame && frame->spec.width && frame->spec.height;
    mounted.view->setFrame(fixed ? ui::Rect{{}, {*frame->spec.width, *frame->spec.height}} : bounds());
    return mounted;
}

// The representable's own hook runs first, while the view is still in place. A controller mounted
// without a hosting controller may have no parent, and then skips the removal steps.
void HostingView::dismantle(Mounted& mounted) {
    if (auto* view = dynamic_cast<ViewRepresentable*>(mounted.value.get())) view->dismantleView(*mounted.view);
    if (auto* made = dynamic_cast<ViewControllerRepresentable*>(mounted.value.get())) {
        made->dismantleViewController(*mounted.controller);
        if (mounted.controller->parent()) {
            mounted.controller->willMove(nullptr);
            mounted.controller->removeFromParent();
        }
    }
    mounted.view->removeFromSuperview();
}

}  // namespace platform::declarative
