// A compact header card for one record: the object's icon, the record's title and under it the object
// label, on a white card with rounded corners, at least 42 points high and as wide as offered. Without a
// view model (still loading, or nothing fetched) it shows only the standard icon. No tap, no highlight.
//
// Thread safety: a value; built and drawn on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneRecordDisplayViewModel.h"
#include "Ravensel/Export.h"

#include <optional>

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneRecordDisplay final : public platform::declarative::Component {
public:
    explicit QuorvaneRecordDisplay(std::optional<QuorvaneRecordDisplayViewModel> viewModel)
        : viewModel(std::move(viewModel)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::optional<QuorvaneRecordDisplayViewModel> viewModel;

private:
    platform::declarative::Element Icon() const;
    platform::declarative::Element texts() const;
};

}  // namespace ravensel
