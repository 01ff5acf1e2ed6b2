/*
 * Keeps a process-wide table of layout factories keyed by bundle folder and name, and builds views
 * from it. Lookups copy the factory out under the lock; instantiate then runs it unlocked and
 * wakes the resulting trees.
 */
#include "Platform/UI/Nib.h"

#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/UI/View.h"

#include <map>
#include <mutex>
#include <utility>

namespace platform::ui {

namespace {

using NibKey = std::pair<std::string, std::string>;  // bundle folder, layout name

struct NibRegistry {
    std::mutex mutex;
    std::map<NibKey, Nib::Factory, std::less<>> factories;
};

NibRegistry& nibRegistry() {
    static auto* registry = new NibRegistry();  // never destroyed: factories may be asked for during exit
    return *registry;
}

NibKey nibKey(const foundation::Bundle& bundle, std::string_view name) {
    // Normalizing is purely textual: "x/../Kit.bundle" and "Kit.bundle" share a key, but a
    // symbolic link to the folder does not.
    auto folder = bundle.bundlePath().lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();  // "Kit.bundle/" is "Kit.bundle"
    return {folder.string(), std::string(name)};
}

Nib::Factory nibFactory(const foundation::Bundle& bundle, std::string_view name) {
    auto& registry = nibRegistry();
    std::lock_guard lock(registry.mutex);
    auto found = registry.factories.find(nibKey(bundle, name));
    // An empty factory looks the same as a missing one, so exists reports false and instantiate
    // throws for it.
    return found == registry.factories.end() ? nullptr : found->second;
}

void awakeTree(View& view) {
    view.awakeFromNib();
    // Read after awakeFromNib, so subviews added there are woken too; the copy keeps the loop
    // valid if a child changes the list.
    const auto subviews = view.subviews();
    for (const auto& subview : subviews) awakeTree(*subview);
}

}  // namespace

void Nib::registerNib(const foundation::Bundle& bundle, std::string name, Factory factory) {
    auto& registry = nibRegistry();
    std::lock_guard lock(registry.mutex);
    registry.factories[nibKey(bundle, name)] = std::move(factory);
}

bool Nib::exists(const foundation::Bundle& bundle, std::string_view name) {
    return nibFactory(bundle, name) != nullptr;
}

std::vector<std::shared_ptr<View>> Nib::instantiate(const foundation::Bundle& bundle, std::string_view name,
                                                    const std::any& owner) {
    DISPATCH_ASSERT_MAIN_THREAD();
    auto factory = nibFactory(bundle, name);
    if (!factory) {
        throw NibNotFound("no layout \"" + std::string(name) + "\" is registered for the bundle " +
                          bundle.bundlePath().string());
    }
    auto views = factory(owner);
    for (const auto& view : views) {
        // Null entries are not woken but stay in the returned list.
        if (view) awakeTree(*view);
    }
    return views;
}

}  // namespace platform::ui
