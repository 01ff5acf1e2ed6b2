// Values of declarative presentations: the heights a sheet may rest at, whether a dialog shows its title,
// and what the host tells about each open sheet, alert and dialog.
//
// Thread safety: values; any thread.
#pragma once

#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/IdentityPath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::declarative {

// A height a sheet may rest at: the platform's medium or large height, a fixed height in points, or a
// fraction of the available height.
struct PLATFORM_DECLARATIVE_EXPORT Detent {
    enum class Kind : uint8_t { medium, large, height, fraction };
    Kind kind = Kind::large;
    double value = 0;
    bool operator==(const Detent&) const = default;

    static Detent medium();
    static Detent large();
    static Detent height(double points);
    static Detent fraction(double share);
};

enum class TitleVisibility : uint8_t { automatic, visible, hidden };

// One open presentation. `owner` is the element that declared it, `root` the identity its content hangs
// under (the owner's path plus "sheet@N", "alert@N" or "dialog@N", N counting that kind's declarations on
// the owner). Detents are those the sheet's content declares; none means large only.
struct PresentationInfo {
    enum class Kind : uint8_t { sheet, alert, confirmationDialog };
    Kind kind = Kind::sheet;
    IdentityPath owner, root;
    std::string title;
    std::optional<std::string> message;
    TitleVisibility titleVisibility = TitleVisibility::automatic;
    std::vector<Detent> detents;
};

}  // namespace platform::declarative
