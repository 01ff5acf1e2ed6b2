/*
 * Wraps the platform's activity indicator for declarative use. Each body reads the binding and
 * hands the plain bool to a new representable, which either makes an indicator or updates the
 * existing one. Both paths end in the same apply step, so a new and a reused indicator reach the
 * same state.
 */
#include "Jorvale/Loading/ActivityIndicatorView.h"

#include "Jorvale/Extensions/MainThread.h"
#include "Platform/Declarative/Representable.h"
#include "Platform/UI/ActivityIndicatorView.h"

namespace jorvale {

namespace declarative = platform::declarative;
namespace ui = platform::ui;

namespace {

class SpinnerRepresentable final : public declarative::ViewRepresentable {
public:
    explicit SpinnerRepresentable(bool shouldAnimate) : shouldAnimate_(shouldAnimate) {}

    std::shared_ptr<ui::View> makeView(declarative::RepresentableContext&) override {
        auto spinner = ui::make<ui::ActivityIndicatorView>(ui::Rect{});
        apply(spinner);
        return spinner;
    }
    void updateView(ui::View& view, declarative::RepresentableContext&) override {
        // The cast relies on `view` being what makeView returned. shared_from_this gives apply an
        // owning pointer instead of a bare reference.
        apply(std::static_pointer_cast<ui::ActivityIndicatorView>(view.shared_from_this()));
    }

private:
    void apply(std::shared_ptr<ui::ActivityIndicatorView> spinner) const {
        // Captures a copy of the flag and not `this`, so a queued update does not depend on the
        // representable still existing.
        runOnMainThread([spinner = std::move(spinner), animate = shouldAnimate_] {
            if (animate) {
                spinner->setHidden(false);
                spinner->startAnimating();
            } else {
                spinner->stopAnimating();
                spinner->setHidden(true);
            }
        });
    }

    bool shouldAnimate_;
};

}  // namespace

ActivityIndicatorView::ActivityIndicatorView(declarative::Binding<bool> shouldAnimate)
    : shouldAnimate_(std::move(shouldAnimate)) {}

declarative::Element ActivityIndicatorView::body(declarative::BuildContext&) const {
    return declarative::representable(std::make_shared<SpinnerRepresentable>(shouldAnimate_.get()));
}

}  // namespace jorvale
