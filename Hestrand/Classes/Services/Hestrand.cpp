/*
 * Drives the prefetch state and turns the data services' answers into presentation and layout
 * maps. Creation starts prefetch(), whose two loads meet in a barrier and report through setState
 * or markLoadedIfLoading, which also release the queued waiters. Requests by id pass through
 * waitForPrefetch unless the caches are fresh, then resolve descriptions first and themes second;
 * requests by API name ask for both at once. Presentation requests stay in pending_ until answer()
 * removes them, so the destructor can finish the rest. Asynchronous callbacks hold the service
 * weakly, and completions are called after the locks taken for them are released.
 */
#include "Hestrand/Classes/Services/Hestrand.h"

#include "Hestrand/Classes/Services/HestrandError.h"
#include "Platform/Dispatch/BarrierCallback.h"
#include "Platform/Dispatch/OnceCallback.h"

#include <set>
#include <string_view>
#include <variant>

namespace hestrand {

using platform::dispatch::BarrierCallback;
using platform::dispatch::OnceCallback;
using platform::dispatch::RepeatPolicy;
using platform::foundation::Result;
using tessaline::LogLevel;

namespace {

std::string describe(const std::optional<KObject>& kObject) {
    return kObject ? "Optional(KObject(name: \"" + kObject->name + "\"))" : "nil";
}

std::string describe(const ThemeItem* item) {
    return item ? "Optional(ThemeItem(name: \"" + item->name + "\"))" : "nil";
}

// Null when the name has no theme. The pointer refers into `themes`, so it is valid only while
// that map and its entry live.
const ThemeItem* themeNamed(const std::map<std::string, ThemeItem>& themes, const std::string& name) {
    const auto found = themes.find(name);
    return found == themes.end() ? nullptr : &found->second;
}

}  // namespace

// One presentation request: answered exactly once, by its chain or by the service's destructor.
class Hestrand::PendingRequest {
public:
    PendingRequest(std::uint64_t id, PresentationCompletion completion) : id_(id), completion_(std::move(completion)) {}

    std::uint64_t id() const { return id_; }

    // Calls the completion with `result` unless the request was answered before.
    void deliver(std::map<std::string, ObjectPresentationInfo> result) {
        // Taking the completion out under the lock lets just one of several racing callers find it
        // set. The call itself comes after the unlock, so a completion may take its time or lead
        // back here without deadlock.
        PresentationCompletion completion;
        {
            std::lock_guard lock(mutex_);
            completion = std::move(completion_);
            // A moved-from std::function has an unspecified value, so it is emptied explicitly;
            // the next caller then sees it as answered.
            completion_ = nullptr;
        }
        if (completion) completion(std::move(result));
    }

private:
    const std::uint64_t id_;
    std::mutex mutex_;
    PresentationCompletion completion_;
};

std::string Hestrand::State::description() const {
    switch (kind_) {
        case Kind::isLoading: return "isLoading";
        case Kind::loaded: return "loaded";
        case Kind::failed: return "failed(" + (error_ ? error_->description() : std::string()) + ")";
    }
    // Reached only by a value outside the enumerators; it also gives every path a return value.
    return "isLoading";
}

// Errors are held by pointer, so two failures are compared by their text: separate error objects
// with the same description make equal states.
bool Hestrand::State::operator==(const State& other) const {
    if (kind_ != other.kind_) return false;
    if (kind_ != Kind::failed) return true;
    return description() == other.description();
}

std::shared_ptr<Hestrand> Hestrand::create(const tessaline::PlatformAPI& api, double cacheTimeout, std::string theme,
                                           std::shared_ptr<platform::dispatch::DispatchQueue> queue,
                                           std::shared_ptr<platform::foundation::Clock> clock) {
    // Checked before anything is built, so a throw leaves no service and no started load behind.
    if (!api.network() || !api.cache() || !api.logger()) throw HestrandError::requiredAPI();
    auto service =
        std::shared_ptr<Hestrand>(new Hestrand(RequiredAPI{api.network(), api.cache(), api.logger()}, cacheTimeout,
                                               std::move(theme), std::move(queue), std::move(clock)));
    // This cannot move into the constructor: prefetch() relies on weak_from_this(), which yields
    // an empty pointer until a shared_ptr owns the object, and every callback would then find the
    // service gone.
    service->prefetch();
    return service;
}

Hestrand::Hestrand(RequiredAPI api, double cacheTimeout, std::string theme,
                   std::shared_ptr<platform::dispatch::DispatchQueue> queue,
                   std::shared_ptr<platform::foundation::Clock> clock)
    : logger_(api.logger),
      queue_(std::move(queue)),
      themeDataService_(ThemeDataService::create(api, cacheTimeout, clock)),
      kObjectsDataService_(KObjectsDataService::create(api, cacheTimeout, clock)),
      layoutDataService_(LayoutDataService::create(api, cacheTimeout, clock)),
      compactLayoutDataService_(CompactLayoutDataService::create(api, cacheTimeout, clock)),
      theme_(std::move(theme)) {}

// The requests are swapped out under the lock and answered outside it. Callbacks that arrive later
// fail to lock their weak pointer and call deliver directly, which does nothing for a request
// answered here.
Hestrand::~Hestrand() {
    std::map<std::uint64_t, std::shared_ptr<PendingRequest>> pending;
    {
        std::lock_guard lock(pendingMutex_);
        pending.swap(pending_);
    }
    for (auto& [id, request] : pending) request->deliver({});
}

void Hestrand::configure(std::shared_ptr<tessaline::PlatformAPI>) {}

Hestrand::State Hestrand::primerState() const {
    std::lock_guard lock(stateMutex_);
    return state_;
}

platform::reactive::Publisher<Hestrand::State> Hestrand::primerStatePublisher() const {
    return primerState_.publisher();
}

// The loaded state alone is not enough, because it stays loaded while the cached data ages past
// the timeout. In that case a request by id goes through waitForPrefetch, which starts a new
// prefetch.
bool Hestrand::primedAndCached() const {
    return primerState() == State::loaded() && themeDataService_->cacheState() == CacheState::valid &&
           kObjectsDataService_->cacheState() == CacheState::valid;
}

std::uint64_t Hestrand::beginPrefetch() {
    std::uint64_t generation;
    {
        // publishMutex_ is held from the change to its announcement, so observers see states in
        // the order in which they were set. The lock order is publishMutex_ first, then
        // stateMutex_.
        std::lock_guard publish(publishMutex_);
        {
            std::lock_guard lock(stateMutex_);
            // Waiters of a replaced prefetch stay queued. If prefetch 1 is still loading when this
            // returns 2, results carrying 1 are ignored and the waiters are released by prefetch
            // 2.
            generation = ++prefetchGeneration_;
            state_ = State::isLoading();
        }
        // stateMutex_ is released by now because it is not recursive: an observer that calls
        // primerState() during the announcement would otherwise deadlock.
        primerState_.set(State::isLoading());
    }
    return generation;
}

void Hestrand::setState(const State& state, std::uint64_t generation) {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard publish(publishMutex_);
        {
            std::lock_guard lock(stateMutex_);
            if (generation != prefetchGeneration_) return;
            state_ = state;
            // Swapping in the same critical section as the state change means a waiter is either
            // in this batch or, in waitForPrefetch, sees the finished state and is not queued.
            if (state.kind() != State::Kind::isLoading) ready.swap(waiters_);
        }
        primerState_.set(state);
    }
    // Waiters run after the state is set and announced, so they read the new state and may start
    // another prefetch.
    for (auto& waiter : ready) waiter();
}

// Requiring isLoading is what preserves a failure: if the themes fail and the descriptions load,
// the barrier still fires, finds the state failed and changes nothing.
bool Hestrand::markLoadedIfLoading(std::uint64_t generation, const std::function<void()>& onChange) {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard publish(publishMutex_);
        {
            std::lock_guard lock(stateMutex_);
            if (generation != prefetchGeneration_ || state_.kind() != State::Kind::isLoading) return false;
            // Runs with stateMutex_ held, so `onChange` must not call primerState() or anything
            // else that takes that mutex.
            onChange();
            state_ = State::loaded();
            ready.swap(waiters_);
        }
        primerState_.set(State::loaded());
    }
    for (auto& waiter : ready) waiter();
    return true;
}

// Each load reports its own failure through setState, while success is decided only when both have
// ended. The generation taken at the start travels with every callback, so an older prefetch
// cannot alter a newer one.
void Hestrand::prefetch() {
    const auto generation = beginPrefetch();
    log("prefetch(): primerState: " + State::isLoading().description());
    std::weak_ptr<Hestrand> weak = weak_from_this();
    // Joins the two loads. A load whose answer is dropped uncalled counts as done, so the waiters are
    // still answered; nothing here holds the join but the loads' answers.
    BarrierCallback<std::monostate> loads(2, [weak, generation](std::vector<std::monostate>) {
        // markLoadedIfLoading calls the waiters on its own thread, so after a success they run on
        // this global queue; after a failure they run on the thread that delivered the error.
        platform::dispatch::DispatchQueue::global(platform::dispatch::QualityOfService::userInitiated)
            ->async([weak, generation] {
                if (auto self = weak.lock()) {
                    self->markLoadedIfLoading(generation, [&self] {
                        self->log("prefetch(): primerState: " + State::loaded().description());
                    });
                }
            });
    });
    // Gives each load its own slot in the barrier, 0 for themes and 1 for descriptions. The same
    // action is passed for being called and for being dropped, so either way the slot is filled.
    auto loadDone = [loads](std::size_t index) {
        auto leave = [loads, index] { loads(index, {}); };
        return OnceCallback<void()>(leave, leave).share();
    };
    queue_->async([weak, done = loadDone(0), generation] {
        auto self = weak.lock();
        // Without the service there is nothing to load, but the slot is still filled so that the
        // join completes.
        if (!self) return done();
        self->themeDataService_->loadThemes([weak, done, generation](std::optional<ThemeDataServiceError> error) {
            // The failure must be recorded before done(). In the other order this could be the
            // last slot, and the barrier could mark the prefetch loaded and release the waiters
            // before the error is known.
            if (error) {
                if (auto self = weak.lock()) {
                    self->log("prefetch(): error while loading themes: " + error->description());
                    self->setState(State::failed(platform::foundation::makeError(*error)), generation);
                }
            }
            done();
        });
    });
    queue_->async([weak, done = loadDone(1), generation] {
        auto self = weak.lock();
        if (!self) return done();
        self->kObjectsDataService_->loadKObjects(
            [weak, done, generation](std::optional<KObjectsDataServiceError> error) {
                if (error) {
                    if (auto self = weak.lock()) {
                        self->log("prefetch(): error while loading kobjects: " + error->description());
                        // If both loads fail, the second error replaces the first in the state, as
                        // they share a generation; the waiters were already released by the first.
                        self->setState(State::failed(platform::foundation::makeError(*error)), generation);
                    }
                }
                done();
            });
    });
}

void Hestrand::waitForPrefetch(std::function<void()> completion) {
    log("waitForPrefetch(completion:): primerState: " + primerState().description());
    // A finished state, loaded as well as failed, starts a new prefetch; callers that can use
    // fresh caches check primedAndCached() beforehand.
    if (primerState().kind() != State::Kind::isLoading) prefetch();
    {
        std::lock_guard lock(stateMutex_);
        // Checked again under the lock, since the prefetch may have ended in the meantime. A
        // waiter queued after that would stay until some later prefetch ended.
        if (state_.kind() == State::Kind::isLoading) {
            // The weak pointer keeps the service from owning itself through waiters_. Waiters
            // still queued at destruction are discarded uncalled; presentation requests among them
            // are answered from pending_ instead.
            waiters_.push_back([weak = weak_from_this(), completion] {
                if (auto self = weak.lock())
                    self->log("waitForPrefetch(completion:): primerState: " + self->primerState().description());
                completion();
            });
            return;
        }
    }
    // The state is already final, so the completion runs at once on the calling thread, with
    // stateMutex_ released.
    completion();
}

std::shared_ptr<Hestrand::PendingRequest> Hestrand::registerRequest(PresentationCompletion completion) {
    std::lock_guard lock(pendingMutex_);
    auto request = std::make_shared<PendingRequest>(nextRequestId_++, std::move(completion));
    pending_.emplace(request->id(), request);
    return request;
}

// Removes the request before delivering, and delivers outside the lock because the completion may
// issue a new request, which takes pendingMutex_ in registerRequest.
void Hestrand::answer(const std::shared_ptr<PendingRequest>& request,
                      std::map<std::string, ObjectPresentationInfo> result) {
    {
        std::lock_guard lock(pendingMutex_);
        pending_.erase(request->id());
    }
    request->deliver(std::move(result));
}

void Hestrand::objectPresentationInfoForIds(const std::vector<std::string>& ids, PresentationCompletion completion) {
    // Registered before any waiting or loading, so the destructor can answer it from whichever
    // stage it has reached.
    auto request = registerRequest(std::move(completion));
    if (primedAndCached()) return objectPresentationInfoForIdsOnceLoaded(ids, request);
    // The waiter runs after a failed prefetch too; the lookup then goes ahead and its own result
    // decides the answer.
    waitForPrefetch([weak = weak_from_this(), ids, request] {
        if (auto self = weak.lock()) return self->objectPresentationInfoForIdsOnceLoaded(ids, request);
        request->deliver({});
    });
}

// Works in two steps, since the theme names are known only once the ids are resolved. A failure in
// either step answers with an empty map.
void Hestrand::objectPresentationInfoForIdsOnceLoaded(const std::vector<std::string>& ids,
                                                      const std::shared_ptr<PendingRequest>& request) {
    using Descriptions = std::map<std::string, KObjectsDataService::TypeAndInstance>;
    // No destructor: callbacks still running on other threads as the process exits log it too.
    static constexpr std::string_view kOperation = "objectPresentationInfoForIdsOnceLoaded(_:completion:)";
    log(std::string(kOperation) + " ids.count: " + std::to_string(ids.size()));
    std::weak_ptr<Hestrand> weak = weak_from_this();
    kObjectsDataService_->kObjectsForIds(ids, [weak, request](Result<Descriptions> descriptions) {
        auto self = weak.lock();
        if (!self) return request->deliver({});
        if (descriptions.isFailure()) {
            self->log(std::string(kOperation));
            return self->answer(request, {});
        }
        // The set removes duplicates: two ids of type "Account" ask for one theme. Names are
        // collected before the descriptions are moved into the next callback.
        std::set<std::string> names;
        for (const auto& [id, pair] : descriptions.value()) {
            if (pair.type) names.insert(pair.type->name);
            if (pair.instance) names.insert(pair.instance->name);
        }
        self->themeDataService_->themes(
            std::vector<std::string>(names.begin(), names.end()),
            [weak, request,
             descriptions = std::move(descriptions).value()](Result<std::map<std::string, ThemeItem>> themes) {
                auto self = weak.lock();
                if (!self) return request->deliver({});
                std::map<std::string, ObjectPresentationInfo> result;
                if (themes.isSuccess()) {
                    for (const auto& [id, pair] : descriptions) {
                        self->log(std::string(kOperation) + " typeKObject: " + describe(pair.type) +
                                  ", instanceKObject: " + describe(pair.instance));
                        // An id without a type gets no entry, even if it has an instance, so the
                        // result may hold fewer entries than ids were given.
                        if (pair.type)
                            result[id] = self->createObjectPresentationInfo(*pair.type, pair.instance, themes.value());
                    }
                }
                self->log(std::string(kOperation));
                self->answer(request, std::move(result));
            });
    });
}

void Hestrand::objectPresentationInfoForApiNames(const std::vector<std::string>& apiNames,
                                                 PresentationCompletion completion) {
    using Descriptions = std::map<std::string, std::optional<KObject>>;
    using Themes = std::map<std::string, ThemeItem>;
    // No destructor: callbacks still running on other threads as the process exits log it too.
    static constexpr std::string_view kOperation = "objectPresentationInfoForApiNamesFetchIfNeeded(_:completion:)";
    auto request = registerRequest(std::move(completion));
    log(std::string(kOperation) + " apiNames.count: " + std::to_string(apiNames.size()));

    // Builds the result from both answers, or ends it empty at the first failure; a later answer is ignored.
    std::weak_ptr<Hestrand> weak = weak_from_this();
    auto finish = OnceCallback<void(std::optional<std::pair<Descriptions, Themes>>)>(
                      [weak, request](std::optional<std::pair<Descriptions, Themes>> answers) {
                          auto self = weak.lock();
                          std::map<std::string, ObjectPresentationInfo> result;
                          if (self && answers) {
                              const auto& [descriptions, themes] = *answers;
                              for (const auto& [name, kObject] : descriptions) {
                                  // Names without a description are left out of the result. There
                                  // is no record here, hence no instance object.
                                  if (kObject)
                                      result[name] = self->createObjectPresentationInfo(*kObject, std::nullopt, themes);
                              }
                          }
                          if (!self) return request->deliver(std::move(result));
                          self->log(std::string(kOperation));
                          self->answer(request, std::move(result));
                      },
                      RepeatPolicy::tolerate)
                      .share();
    using Answer = std::variant<Descriptions, Themes>;
    BarrierCallback<Answer> both(2, [finish](std::vector<Answer> answers) {
        // The slots are fixed: 0 holds descriptions and 1 holds themes. std::get throws if a slot
        // holds the other type, so the indexes used below must match.
        finish(std::pair{std::get<Descriptions>(std::move(answers[0])), std::get<Themes>(std::move(answers[1]))});
    });
    kObjectsDataService_->kObjectsForNames(apiNames, [both, finish](Result<Descriptions> descriptions) {
        // A failure bypasses the barrier, whose slot stays unfilled, and finishes at once without
        // waiting for the themes.
        if (descriptions.isFailure()) return finish(std::nullopt);
        both(0, std::move(descriptions).value());
    });
    themeDataService_->themes(apiNames, [both, finish](Result<Themes> themes) {
        if (themes.isFailure()) return finish(std::nullopt);
        both(1, std::move(themes).value());
    });
}

// Not registered in pending_; the completion is held by the callback and is called even if the
// service is gone, which only skips the logging. Failure gives no map, while an empty list gives
// an empty map.
void Hestrand::objectLayoutInfoForApiNames(const std::vector<std::string>& apiNames, LayoutCompletion completion) {
    layoutDataService_->layoutForApiName(
        apiNames, [weak = weak_from_this(), completion](std::optional<std::vector<ObjectLayoutInfo>> layouts,
                                                        std::optional<KObjectsDataServiceError> error) {
            if (!layouts) {
                if (auto self = weak.lock(); self && error)
                    self->log("error: " + error->description(), LogLevel::error);
                if (completion) completion(std::nullopt);
                return;
            }
            std::map<std::string, ObjectLayoutInfo> answer;
            // If two layouts share an object type, the later one in the list replaces the earlier.
            for (auto& layout : *layouts) answer.insert_or_assign(layout.objectType, std::move(layout));
            if (completion) completion(std::move(answer));
        });
}

void Hestrand::objectCompactLayoutInfoForApiNames(const std::vector<std::string>& apiNames,
                                                  CompactLayoutCompletion completion) {
    compactLayoutDataService_->compactLayoutForApiName(
        apiNames, [weak = weak_from_this(), completion](std::optional<std::vector<ObjectCompactLayoutInfo>> layouts,
                                                        std::optional<KObjectsDataServiceError> error) {
            if (!layouts) {
                if (auto self = weak.lock(); self && error)
                    self->log("error: " + error->description(), LogLevel::error);
                if (completion) completion(std::nullopt);
                return;
            }
            std::map<std::string, ObjectCompactLayoutInfo> answer;
            // Keyed by object type like the search layouts, so the last of several entries for one
            // type is kept.
            for (auto& layout : *layouts) answer.insert_or_assign(layout.objectType, std::move(layout));
            if (completion) completion(std::move(answer));
        });
}

// A missing theme is no failure: the info is still built, with an empty optional in place of that
// theme item.
ObjectPresentationInfo Hestrand::createObjectPresentationInfo(const KObject& kObject,
                                                              const std::optional<KObject>& kObjectInstance,
                                                              const std::map<std::string, ThemeItem>& themes) const {
    const ThemeItem* typeTheme = themeNamed(themes, kObject.name);
    const ThemeItem* instanceTheme = kObjectInstance ? themeNamed(themes, kObjectInstance->name) : nullptr;
    log("createObjectPresentationInfo(for:kObjectInstance:themes:) typeTheme: " + describe(typeTheme) +
        ", instanceTheme: " + describe(instanceTheme));
    // Copies the item out of the map, so the info does not depend on the lifetime of `themes`.
    auto optionalItem = [](const ThemeItem* item) { return item ? std::optional<ThemeItem>(*item) : std::nullopt; };
    return ObjectPresentationInfo(optionalItem(typeTheme), kObject, theme_, optionalItem(instanceTheme),
                                  kObjectInstance);
}

void Hestrand::log(const std::string& message, LogLevel level) const { logger_->log(message, level); }

}  // namespace hestrand
