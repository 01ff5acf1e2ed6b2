// The platform spinner. Nothing spins: whether it animates is data for tests and the dump. While
// hidesWhenStopped holds (the default), stopping hides it and starting shows it, so a new indicator is
// hidden until it starts.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/UI/Export.h"
#include "Platform/UI/View.h"

namespace platform::ui {

class PLATFORM_UI_EXPORT ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(Rect frame = {});

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    // Turning it on while stopped hides the indicator at once.
    void setHidesWhenStopped(bool hides);

private:
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

}  // namespace platform::ui
