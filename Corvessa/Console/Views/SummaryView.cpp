/*
 * Draws a finished SummaryViewModel as a left-aligned column, the URL over two version labels,
 * adding just the "api " and "vsdk " prefixes; the model's enabledFeatures text is not drawn here.
 */
#include "Corvessa/Console/Views/SummaryView.h"

#include "Corvessa/Console/Views/VersionLabel.h"
#include "Platform/Declarative/Builders.h"

namespace corvessa {

namespace d = platform::declarative;
namespace ui = platform::ui;

d::Element SummaryView::body(d::BuildContext&) const {
    return d::vstack({d::Alignment::leading},
                     d::text(viewModel_.url).font(ui::Font::style(ui::TextStyle::footnote, ui::FontDesign::monospaced)),
                     d::hstack({}, versionLabel(d::text("api " + viewModel_.apiVersion)),
                               versionLabel(d::text("vsdk " + viewModel_.vsdkVersion))));
}

}  // namespace corvessa
