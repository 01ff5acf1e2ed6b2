// The centred error and empty-state view: between two flexible spacers, an optional image asset of the
// main bundle, the localized title in the headline font, the localized message in the subheadline font,
// and, when `retry` is given, a StyledButton "retry-label" that runs it.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Tarvelle/Export.h"

#include <functional>
#include <optional>
#include <string>

namespace tarvelle {

class TARVELLE_EXPORT ErrorView : public platform::declarative::Component {
public:
    static constexpr const char* kRetryKey = "retry-label";

    // `title` and `message` are localization keys.
    ErrorView(std::string title, std::string message, std::optional<std::string> imageAssetName,
              std::function<void()> retry);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::string title;
    const std::string message;
    const std::optional<std::string> imageAssetName;
    const std::function<void()> retry;
};

}  // namespace tarvelle
