// The layout views of an assistant session panel, which its host fills: the timeline (one view per
// message or answer, say) and the row above the input. The panel shows them in list order, each keyed by
// its node id, and re-renders on every assignment.
//
// Thread safety: main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Ravensel/Export.h"

#include <string>
#include <vector>

namespace ravensel {

class RAVENSEL_EXPORT SessionViewModel : public platform::reactive::ObservableObject {
public:
    explicit SessionViewModel(std::string sessionName) : sessionName(std::move(sessionName)) {}

    platform::reactive::Published<std::vector<kestrimo::UVMView>> timelineComponents{*this, {}};
    platform::reactive::Published<std::vector<kestrimo::UVMView>> bottomComponents{*this, {}};
    // Not shown by the panel.
    std::string sessionName;
};

}  // namespace ravensel
