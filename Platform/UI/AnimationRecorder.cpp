/*
 * Records animations instead of playing them. AnimationEngine::run adds a record, runs the block
 * with that record's id on top of the building stack so that noteChange() can attach property
 * changes to it, then stores the completion and sets a main-queue timer that finishes the record.
 * interrupt() and endRecord() can end a record before that. All of this state sits behind one
 * shared pointer in AnimationRecorder, which clear() replaces.
 */
#include "Platform/UI/AnimationRecorder.h"

#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Internal/AnimationEngine.h"
#include "Platform/UI/View.h"
#include "Platform/Dispatch/QueueAssertion.h"

#include <algorithm>
#include <map>

namespace platform::ui {
namespace internal {

// Shared with pending timers, which hold it weakly: clear() or a new application drops it, and the
// completions with it.
struct AnimationRecorderState {
    std::vector<AnimationRecord> records;
    std::map<uint64_t, std::function<void(bool)>> completions;
    std::map<uint64_t, dispatch::Duration> deadlines;  // exact clock uptimes of the pending ends
    std::vector<uint64_t> building;  // ids of the blocks running, innermost last; 0 while recording is suspended
    // Starts at 1 because 0 means no record, on the building stack as well as in runInside() and
    // scheduleTransitionEnd().
    uint64_t nextId = 1;

    // Null for an unknown id. The pointer holds only until another record is added, which may move
    // the vector's storage.
    AnimationRecord* find(uint64_t id) {
        auto found = std::find_if(records.begin(), records.end(), [id](auto& record) { return record.id == id; });
        return found == records.end() ? nullptr : &*found;
    }
};

namespace {

Seconds uptimeNow() { return std::chrono::duration_cast<Seconds>(dispatch::currentClock().uptime()); }

void finishRecord(const std::weak_ptr<AnimationRecorderState>& weakState, uint64_t id) {
    auto state = weakState.lock();
    if (!state) return;
    auto* record = state->find(id);
    // An animation interrupted before its timer fires is left alone; interrupt() has already dealt
    // with its completion.
    if (!record || record->state != AnimationRecord::State::running) return;
    record->state = AnimationRecord::State::finished;
    state->deadlines.erase(id);
    // Taken out of the map before it is called, so it runs once and may itself start animations.
    auto completion = state->completions.extract(id);
    if (!completion.empty() && completion.mapped()) completion.mapped()(true);
}

// Keeps `id` on the building stack while a block runs, also when it throws.
class BuildingScope {
public:
    BuildingScope(AnimationRecorderState& state, uint64_t id) : state_(state) { state_.building.push_back(id); }
    ~BuildingScope() { state_.building.pop_back(); }
    BuildingScope(const BuildingScope&) = delete;
    BuildingScope& operator=(const BuildingScope&) = delete;

private:
    AnimationRecorderState& state_;
};

// A change whose view is gone matches no layer.
bool changesLayer(const AnimationRecord& record, const Layer& layer) {
    return std::any_of(record.changes.begin(), record.changes.end(), [&](const PropertyChange& change) {
        auto view = change.view.lock();
        return view && &view->layer() == &layer;
    });
}

}  // namespace

uint64_t AnimationEngine::run(Seconds duration, Seconds delay, AnimationOptions options, std::optional<Spring> spring,
                          const std::function<void()>& animations, std::function<void(bool)> completion) {
    DISPATCH_ASSERT_MAIN_THREAD();
    // A copy of the pointer, so the state survives if the block calls clear().
    auto state = Application::shared().animations().state_;
    const uint64_t id = state->nextId++;
    // Added before the block runs, since noteChange() looks the record up by id. The last empty
    // braces give State::running, the first enumerator.
    state->records.push_back(AnimationRecord{id, duration, delay, options, spring, uptimeNow(), {}, {}});
    if (animations) {
        BuildingScope building(*state, id);
        animations();
    }
    state->completions.emplace(id, std::move(completion));
    // A repeating animation gets no deadline and no timer. Its completion stays stored and runs
    // only if interrupt() ends it, with false.
    if (contains(options, AnimationOptions::repeat)) return id;
    // Rounded once, so the deadline and the timer rest on the same wait.
    const auto wait = std::chrono::round<dispatch::Duration>(delay + duration);
    state->deadlines.emplace(id, dispatch::currentClock().uptime() + wait);
    dispatch::DispatchQueue::main()->asyncAfter(wait, [weak = std::weak_ptr(state), id] { finishRecord(weak, id); });
    return id;
}

// Ends the whole record even when just one of its changes touches the layer.
void AnimationEngine::interrupt(const Layer& layer) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto state = Application::shared().animations().state_;
    for (auto& record : state->records) {
        if (record.state != AnimationRecord::State::running || !changesLayer(record, layer)) continue;
        record.state = AnimationRecord::State::interrupted;
        state->deadlines.erase(record.id);
        auto completion = state->completions.extract(record.id);
        if (completion.empty() || !completion.mapped()) continue;
        // Posted rather than called here, because a completion that starts an animation would add
        // to the records this loop is walking.
        dispatch::DispatchQueue::main()->async([done = std::move(completion.mapped())] { done(false); });
    }
}

void AnimationEngine::withoutRecording(const std::function<void()>& changes) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto state = Application::shared().animations().state_;
    // The 0 on top hides any enclosing block's id from noteChange(). An animation started inside
    // pushes its own id and records again.
    BuildingScope suspended(*state, 0);
    changes();
}

void AnimationEngine::noteChange(std::weak_ptr<View> view, const char* property, AnimatedValue from, AnimatedValue to) {
    auto& state = *Application::shared().animations().state_;
    // Only the innermost block counts, so a nested animation's changes go to its own record and
    // not to the outer one.
    if (state.building.empty() || state.building.back() == 0) return;
    if (auto* record = state.find(state.building.back())) {
        record->changes.push_back(PropertyChange{std::move(view), property, std::move(from), std::move(to)});
    }
}

std::optional<dispatch::Duration> AnimationEngine::nextDeadline() {
    const auto& deadlines = Application::shared().animations().state_->deadlines;
    std::optional<dispatch::Duration> earliest;
    for (const auto& [id, deadline] : deadlines) {
        if (!earliest || deadline < *earliest) earliest = deadline;
    }
    return earliest;
}

// In both cases the end runs later on the main queue, not during this call. Without animation
// there is no record, so the id is 0.
uint64_t AnimationEngine::scheduleTransitionEnd(bool animated, std::function<void()> end) {
    if (!animated) {
        dispatch::DispatchQueue::main()->async(std::move(end));
        return 0;
    }
    return run(transitionDuration, Seconds{0}, AnimationOptions::none, std::nullopt, {},
               [end = std::move(end)](bool) { end(); });
}

// Gets no completion, deadline or timer, so the passing of time does not end it; endRecord() does.
uint64_t AnimationEngine::beginInteractiveRecord() {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto& state = *Application::shared().animations().state_;
    const uint64_t id = state.nextId++;
    state.records.push_back(
        AnimationRecord{id, transitionDuration, Seconds{0}, AnimationOptions::none, std::nullopt, uptimeNow(), {}, {}});
    return id;
}

void AnimationEngine::endRecord(uint64_t id, bool finished) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto* record = Application::shared().animations().state_->find(id);
    // An unknown id or a record that has already ended is ignored, so the first outcome stands.
    if (record && record->state == AnimationRecord::State::running) {
        record->state = finished ? AnimationRecord::State::finished : AnimationRecord::State::interrupted;
    }
}

void AnimationEngine::runInside(uint64_t id, const std::function<void()>& changes) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto state = Application::shared().animations().state_;
    const auto* record = id ? state->find(id) : nullptr;
    const bool running = record && record->state == AnimationRecord::State::running;
    // For id 0, an unknown id or an ended record, the changes still run but are not recorded.
    BuildingScope building(*state, running ? id : 0);
    changes();
}

}  // namespace internal

AnimationRecorder::AnimationRecorder() : state_(std::make_shared<internal::AnimationRecorderState>()) {}

AnimationRecorder::~AnimationRecorder() = default;

// The reference is good until clear() replaces the state.
const std::vector<AnimationRecord>& AnimationRecorder::records() const { return state_->records; }

// The pointers lead into the record list, so use them before another animation starts or clear()
// is called.
std::vector<const AnimationRecord*> AnimationRecorder::running() const {
    std::vector<const AnimationRecord*> running;
    for (const auto& record : state_->records) {
        if (record.state == AnimationRecord::State::running) running.push_back(&record);
    }
    return running;
}

std::optional<Seconds> AnimationRecorder::nextEnd() const {
    std::optional<Seconds> earliest;
    for (const auto* record : running()) {
        if (!state_->deadlines.count(record->id)) continue;  // repeating, or ended by hand
        // Started at 2 s with a delay of 0.5 s and a duration of 0.3 s, a record ends at 2.8 s.
        const Seconds end = record->startedAt + record->delay + record->duration;
        if (!earliest || end < *earliest) earliest = end;
    }
    return earliest;
}

void AnimationRecorder::clear() {
    DISPATCH_ASSERT_MAIN_THREAD();
    // Ids begin at 1 again. Timers of the old state cannot reach the new one, so they do not
    // finish a new record with the same id.
    state_ = std::make_shared<internal::AnimationRecorderState>();
}

}  // namespace platform::ui
