// A button handler that records every tap, for the button and leaf-adapter tests.
#pragma once

#include "Ravensel/BaseComponents/ViewModels/RVLButtonHandling.h"

#include "Kestrimo/UVM/FreeJSONValue.h"

#include <optional>
#include <string>
#include <vector>

namespace ravensel::testing {

class RecordingHandler final : public RVLButtonHandling {
public:
    struct Tap {
        std::string id;
        std::optional<std::string> name;
        kestrimo::FreeJSONObject properties;
    };

    void handleButtonTap(const std::string& id, const std::optional<std::string>& name,
                         const kestrimo::FreeJSONObject& properties) override {
        taps.push_back({id, name, properties});
    }

    std::vector<Tap> taps;
};

}  // namespace ravensel::testing
