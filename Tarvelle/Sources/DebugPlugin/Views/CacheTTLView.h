// The "testharness/cachettl" screen: two fields for the record-data library's metadata and record-data
// cache lifetimes in whole seconds (digits only, at most four; placeholders are the model's values) and an
// update button that hands both to the debug model, metadata first. Outcomes show only in the model's log.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Tarvelle/Export.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tarvelle {

class DebugPluginModel;

class TARVELLE_EXPORT CacheTTLView : public platform::declarative::Component {
public:
    static constexpr std::size_t kMaxDigits = 4;

    CacheTTLView(kestrimo::UVMView model, std::shared_ptr<DebugPluginModel> debugPluginModel)
        : model(std::move(model)), debugPluginModel(std::move(debugPluginModel)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // A field's text after its input rules: only the digits, then at most the first four.
    static std::string sanitized(std::string_view text);
    // The field's seconds: none for the empty text.
    static std::optional<std::int64_t> seconds(const std::string& text);

    const kestrimo::UVMView model;
    const std::shared_ptr<DebugPluginModel> debugPluginModel;
};

}  // namespace tarvelle
