/*
 * Gives the update and dismantle hooks empty defaults, so a concrete representable must define its
 * make method and can leave the rest, and wraps either sort of representable in an element of the
 * same kind, whose spec takes over the shared pointer.
 */
#include "Platform/Declarative/Representable.h"

#include "Platform/Declarative/Internal/ElementAccess.h"

namespace platform::declarative {

void ViewRepresentable::updateView(ui::View&, RepresentableContext&) {}
void ViewRepresentable::dismantleView(ui::View&) {}
void ViewControllerRepresentable::updateViewController(ui::ViewController&, RepresentableContext&) {}
void ViewControllerRepresentable::dismantleViewController(ui::ViewController&) {}

Element representable(std::shared_ptr<ViewRepresentable> representable) {
    return internal::ElementAccess::make(ElementKind::representable, RepresentableSpec{std::move(representable)});
}

Element representable(std::shared_ptr<ViewControllerRepresentable> representable) {
    return internal::ElementAccess::make(ElementKind::representable, RepresentableSpec{std::move(representable)});
}

}  // namespace platform::declarative
