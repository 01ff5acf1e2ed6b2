/*
 * Collects finished requests in a bounded queue under one mutex and shows a copy of them on a
 * screen. A sender reads epoch() when a request starts and passes it back to record(), which is
 * how clear() also reaches requests still under way.
 */
#include "Outside/QuorvaneSDK/QVTrafficInspector.h"

#include "Outside/QuorvaneSDK/QVTrafficListView.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"

namespace outside::quorvanesdk {

QVTrafficInspector& QVTrafficInspector::shared() {
    static auto* inspector = new QVTrafficInspector();
    return *inspector;
}

void QVTrafficInspector::start() {
    std::lock_guard lock(mutex_);
    recording_ = true;
}

void QVTrafficInspector::stop() {
    std::lock_guard lock(mutex_);
    recording_ = false;
}

bool QVTrafficInspector::isRecording() const {
    std::lock_guard lock(mutex_);
    return recording_;
}

void QVTrafficInspector::setIgnoreRule(IgnoreRule rule) {
    std::lock_guard lock(mutex_);
    ignoreRule_ = std::move(rule);
}

void QVTrafficInspector::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
    // A request sent in epoch 0 that ends after this comes back with 0 against 1, and record()
    // drops it.
    ++epoch_;
}

std::uint64_t QVTrafficInspector::epoch() const {
    std::lock_guard lock(mutex_);
    return epoch_;
}

std::vector<QVTrafficRecord> QVTrafficInspector::records() const {
    std::lock_guard lock(mutex_);
    return {records_.begin(), records_.end()};
}

void QVTrafficInspector::record(const QVTrafficRecord& record, std::uint64_t epoch) {
    std::lock_guard lock(mutex_);
    // Recording is judged when the request ends, not when it starts. The ignore rule runs with
    // mutex_ held, so it must not call back into the inspector.
    if (!recording_ || epoch != epoch_ || (ignoreRule_ && ignoreRule_(record))) return;
    records_.push_back(record);
    if (records_.size() > kMaxRecords) records_.pop_front();
}

void QVTrafficInspector::presentRecordedRequests() {
    const auto window = platform::ui::Application::shared().keyWindow();
    auto top = window ? window->rootViewController() : nullptr;
    if (!top) return;
    while (auto presented = top->presentedViewController()) top = presented;
    // records() returns a copy, so requests that end later don't join this list.
    auto list = platform::declarative::component<QVTrafficListView>(records());
    top->present(std::make_shared<platform::declarative::HostingController>(std::move(list)), true);
}

}  // namespace outside::quorvanesdk
