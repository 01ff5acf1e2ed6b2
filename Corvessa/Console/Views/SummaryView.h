// The summary rows of the console's "Configuration" section: the manifest URL with the API and runtime
// version labels under it.
//
// Queue: body() runs on the main thread.
#pragma once

#include "Corvessa/Console/Views/SummaryViewModel.h"
#include "Corvessa/Export.h"
#include "Platform/Declarative/Component.h"

namespace corvessa {

class CORVESSA_EXPORT SummaryView : public platform::declarative::Component {
public:
    explicit SummaryView(SummaryViewModel viewModel) : viewModel_(std::move(viewModel)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    SummaryViewModel viewModel_;
};

}  // namespace corvessa
