/*
 * Stores a layer's properties, its place in the layer tree and the record of its animations.
 * Property setters check for the main thread, then write one field. The tree is kept from both
 * ends, so the parent's list and the child's weak link change together. Each added animation gets
 * an id, and a finite one also schedules a main-queue block that takes that record off again.
 */
#include "Platform/UI/Layer.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/Internal/AnimationEngine.h"

#include <algorithm>
#include <chrono>

namespace platform::ui {

Layer::~Layer() = default;

void Layer::setFrame(Rect frame) {
    DISPATCH_ASSERT_MAIN_THREAD();
    frame_ = frame;
}

void Layer::setCornerRadius(double radius) {
    DISPATCH_ASSERT_MAIN_THREAD();
    cornerRadius_ = radius;
}

void Layer::setMasksToBounds(bool masks) {
    DISPATCH_ASSERT_MAIN_THREAD();
    masksToBounds_ = masks;
}

void Layer::setBorderWidth(double width) {
    DISPATCH_ASSERT_MAIN_THREAD();
    borderWidth_ = width;
}

void Layer::setBorderColor(std::optional<Color> color) {
    DISPATCH_ASSERT_MAIN_THREAD();
    borderColor_ = color;
}

void Layer::setBackgroundColor(std::optional<Color> color) {
    DISPATCH_ASSERT_MAIN_THREAD();
    backgroundColor_ = color;
}

void Layer::setOpacity(double opacity) {
    DISPATCH_ASSERT_MAIN_THREAD();
    opacity_ = opacity;
}

void Layer::setShadowColor(std::optional<Color> color) {
    DISPATCH_ASSERT_MAIN_THREAD();
    shadowColor_ = color;
}

void Layer::setShadowOpacity(double opacity) {
    DISPATCH_ASSERT_MAIN_THREAD();
    shadowOpacity_ = opacity;
}

void Layer::setShadowOffset(Size offset) {
    DISPATCH_ASSERT_MAIN_THREAD();
    shadowOffset_ = offset;
}

void Layer::setShadowRadius(double radius) {
    DISPATCH_ASSERT_MAIN_THREAD();
    shadowRadius_ = radius;
}

void Layer::setMask(std::shared_ptr<Layer> mask) {
    DISPATCH_ASSERT_MAIN_THREAD();
    mask_ = std::move(mask);
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Detaching first keeps a layer in one sublayer list at a time; adding a layer that is already
    // a child here moves it to the end. `layer` must not be null.
    layer->removeFromSuperlayer();
    layer->superlayer_ = weak_from_this();
    sublayers_.push_back(std::move(layer));
}

void Layer::removeFromSuperlayer() {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto parent = superlayer_.lock();
    superlayer_.reset();
    if (!parent) return;
    // The parent's list may hold the last strong reference, so this erase can destroy the layer;
    // touch no member after it.
    std::erase_if(parent->sublayers_, [this](const auto& layer) { return layer.get() == this; });
}

Seconds BasicAnimation::activeDuration() const {
    // For example, 0.25 s with autoreverses and repeatCount 3 gives 0.5 x 3 = 1.5 s; repeatCount 0
    // is raised to 1 and gives 0.5 s.
    const Seconds once = duration * (autoreverses ? 2 : 1);
    return once * std::max(1.0, repeatCount);
}

void Layer::addAnimation(BasicAnimation animation, std::optional<std::string> key) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Only a keyed animation replaces another; those added without a key pile up side by side.
    if (key) std::erase_if(attached_, [&](const Attached& attached) { return attached.key == key; });
    const uint64_t id = nextAnimationId_++;
    const bool finite = !animation.repeatsForever();
    // Must be read before `animation` is moved into the record, and only for a finite one, as
    // activeDuration() requires.
    const Seconds lasts = finite ? animation.activeDuration() : Seconds{0};
    attached_.push_back(Attached{id, std::move(key), std::move(animation)});
    if (!finite) return;
    // The block holds the layer weakly, so a pending end does not keep it alive. It names the
    // record by id, not key: if the animation was replaced meanwhile, the old block finds nothing
    // and leaves the newer one under that key alone.
    dispatch::DispatchQueue::main()->asyncAfter(std::chrono::round<dispatch::Duration>(lasts),
                                                [weak = weak_from_this(), id] {
                                                    if (auto layer = weak.lock()) layer->removeAttached(id);
                                                });
}

std::vector<BasicAnimation> Layer::animations() const {
    std::vector<BasicAnimation> animations;
    for (const auto& attached : attached_) animations.push_back(attached.animation);
    return animations;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& attached : attached_) {
        if (attached.key) keys.push_back(*attached.key);
    }
    return keys;
}

void Layer::removeAnimation(const std::string& key) {
    DISPATCH_ASSERT_MAIN_THREAD();
    std::erase_if(attached_, [&](const Attached& attached) { return attached.key == key; });
}

void Layer::removeAllAnimations() {
    DISPATCH_ASSERT_MAIN_THREAD();
    attached_.clear();
    internal::AnimationEngine::interrupt(*this);
}

void Layer::removeAttached(uint64_t id) {
    std::erase_if(attached_, [id](const Attached& attached) { return attached.id == id; });
}

}  // namespace platform::ui
