// One record of a timed list (today's items): its span as clock times, a main line and up to two sub lines,
// greyed out once the span is over (status evaluated at each build; no timer). Values are found by role
// (TimedRowFields) through the record's field map, else by the role key itself.
//
// A placeholder record (empty recordId) draws a pulsing skeleton of the same height and takes no tap. The
// height follows the field map's keys: 62 without "subField1", 83 with it, 108 with "subField1" and
// "subField2"; the constructor reports it through `setRowHeight` once, before it returns.
//
// Thread safety: a value; built and drawn on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/BaseComponents/ViewModels/QuorvaneTimedRowViewModel.h"
#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <functional>
#include <memory>

namespace ravensel {

class StencilUtilities;

class RAVENSEL_EXPORT QuorvaneTimedRow final : public platform::declarative::Component {
public:
    QuorvaneTimedRow(RecordRepresentation record, std::function<void()> tapAction,
                     const std::function<void(double)>& setRowHeight);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    double rowHeight() const;
    // The row's texts, read from the record anew (values that are missing or not text read as empty).
    QuorvaneTimedRowViewModel timedRowViewModel() const;

    const RecordRepresentation record;
    const std::function<void()> tapAction;
    const std::shared_ptr<StencilUtilities> stencilUtils;

private:
    platform::declarative::Element ContentView() const;
    platform::declarative::Element StencilView(platform::declarative::BuildContext& ctx) const;
};

}  // namespace ravensel
