// Owns a cancel action and runs it once: on cancel() or, at the latest, on destruction.
//
// Move-only; a moved-from or default-made AnyCancellable holds nothing. Values are ordered and hashed
// by identity (the identity survives moves), so they can be kept in a std::vector, std::set or
// std::unordered_set; removing one from its container cancels it.
//
// Thread safety: cancel() may be called from any thread, also concurrently; the action runs once, on
// the thread whose call came first.
#pragma once

#include "Platform/Reactive/Cancellable.h"
#include "Platform/Reactive/Export.h"

#include <compare>
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace platform::reactive {

class PLATFORM_REACTIVE_EXPORT AnyCancellable final : public Cancellable {
public:
    AnyCancellable();
    explicit AnyCancellable(std::function<void()> action);
    explicit AnyCancellable(std::shared_ptr<Cancellable> cancellable);
    AnyCancellable(AnyCancellable&& other) noexcept;
    // Cancels what this one held, then takes over `other`.
    AnyCancellable& operator=(AnyCancellable&& other) noexcept;
    AnyCancellable(const AnyCancellable&) = delete;
    AnyCancellable& operator=(const AnyCancellable&) = delete;
    ~AnyCancellable() override;

    void cancel() override;

    // Moves this cancellable into `container`, which keeps the subscription alive.
    void store(std::vector<AnyCancellable>& container) &&;
    void store(std::set<AnyCancellable>& container) &&;

    std::strong_ordering operator<=>(const AnyCancellable& other) const;
    bool operator==(const AnyCancellable& other) const;
    std::size_t hash() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::reactive

template <>
struct PLATFORM_REACTIVE_EXPORT std::hash<platform::reactive::AnyCancellable> {
    std::size_t operator()(const platform::reactive::AnyCancellable& cancellable) const noexcept {
        return cancellable.hash();
    }
};
