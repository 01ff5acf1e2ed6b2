// Whether a declarative screen (a home card) is loading: an observable flag that its spinner follows.
// Observers are told before every write, equal values included.
//
// Thread safety: switches no thread; write it on the main thread when it drives the user interface.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"

namespace jorvale {

class JORVALE_EXPORT LoadingIndicatorState : public platform::reactive::ObservableObject {
public:
    LoadingIndicatorState() = default;

    // False until set; isLoading.publisher() is the flag's publisher.
    platform::reactive::Published<bool> isLoading{*this, false};
};

}  // namespace jorvale
