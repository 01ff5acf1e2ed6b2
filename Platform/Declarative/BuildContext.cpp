/*
 * Gives a running body access to its boundary, which owns the state slots, the observed objects
 * and the key that spells the identity. State cells and default bindings can outlive the body
 * call, so their callbacks hold the boundary weakly and mark it dirty only if it still exists.
 */
#include "Platform/Declarative/BuildContext.h"

#include "Platform/Declarative/Internal/HostCore.h"
#include "Platform/Foundation/UserDefaults.h"

#include <cstdio>
#include <filesystem>

#include <stdexcept>

namespace platform::declarative {

BuildContext::BuildContext(internal::Boundary& owner, const Environment& environment)
    : owner_(owner), environment_(environment) {}

void BuildContext::observe(std::shared_ptr<reactive::ObservableObject> object) { owner_.observe(std::move(object)); }

Binding<bool> BuildContext::bindUserDefault(std::shared_ptr<foundation::UserDefaults> defaults, std::string key,
                                            bool defaultValue) {
    // The getter and the setter share one key string, however often the binding is copied.
    auto shared = std::make_shared<const std::string>(std::move(key));
    return Binding<bool>([defaults, shared, defaultValue] { return defaults->boolForKey(*shared, defaultValue); },
                         [defaults, shared, weak = owner_.weak_from_this()](bool value) {
                             // A filesystem error is reported and swallowed, so the boundary is
                             // still marked dirty below; any other exception leaves before that.
                             try {
                                 defaults->set(*shared, foundation::JSON(value));
                             } catch (const std::filesystem::filesystem_error& error) {
                                 std::fprintf(stderr, "declarative: user default \"%s\" not written: %s\n",
                                              shared->c_str(), error.what());
                             }
                             if (auto boundary = weak.lock()) {
                                 boundary->markDirty();
                             }
                         });
}

IdentityPath BuildContext::identity() const {
    // Splits the key at each slash: "a/b" gives "a" and "b". The <= lets an empty key yield one
    // empty segment and "a/" end with one.
    IdentityPath path;
    size_t start = 0;
    while (start <= owner_.key.size()) {
        const size_t end = std::min(owner_.key.find('/', start), owner_.key.size());
        path.segments.push_back(owner_.key.substr(start, end - start));
        start = end + 1;
    }
    return path;
}

std::shared_ptr<internal::StateCell> BuildContext::cell(std::string_view slot, const std::type_info& type,
                                                        const std::function<std::shared_ptr<void>()>& make) {
    // An existing slot wins: make is not run, so a later initial value is ignored.
    if (auto it = owner_.slots.find(slot); it != owner_.slots.end()) {
        if (it->second->type() != type) {
            throw std::logic_error("state slot \"" + std::string(slot) + "\" of " + owner_.key + " holds another type");
        }
        return it->second;
    }
    // The boundary's slots own the cell, so a strong pointer back would keep both alive forever.
    // If make() throws, no slot is added.
    auto cell = std::make_shared<internal::StateCell>(make(), type, [weak = owner_.weak_from_this()] {
        if (auto boundary = weak.lock()) {
            boundary->markDirty();
        }
    });
    owner_.slots.emplace(std::string(slot), cell);
    return cell;
}

}  // namespace platform::declarative
