// How views and controllers are made: construction, then the virtual didInit(), where code that needs
// weak_from_this() (observers, closures holding the object weakly) can run.
//
// Thread safety: main thread only, like the objects it makes.
#pragma once

#include <memory>
#include <utility>

namespace platform::ui {

template <class T, class... A>
std::shared_ptr<T> make(A&&... args) {
    auto object = std::make_shared<T>(std::forward<A>(args)...);
    object->didInit();
    return object;
}

}  // namespace platform::ui
