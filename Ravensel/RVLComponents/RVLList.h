// The adapter of "rvl/list" and "rvl/timedList" nodes: a QuorvaneList of the node's view model whose rows
// render the node's row template (the first child of its region) once per record, each with a context of
// its own (the record, the list's view model, empty properties, an initial load), and the view-more footer
// when the view model holds more records than the node's "size" (5 without one). It reads "size", "title"
// and "fieldMap" of the node, "fullscreen" of the context's properties, and "displayIcon" of the row
// template, once, when the value is made; the row template's view provider is resolved then too
// (RowTemplate), so a row is the provider's view of the template. Without a row template it shows nothing.
//
// Thread safety: a value; built on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/BaseComponents/ViewModels/ListViewModelRepresentation.h"
#include "Ravensel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ravensel {

class RowTemplate;

class RAVENSEL_EXPORT RVLList final : public platform::declarative::Component {
public:
    RVLList(kestrimo::UVMView model, ComponentContext context, std::shared_ptr<ListViewModelRepresentation> viewModel);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The row template: the first node of the region's component list; nothing without one.
    const kestrimo::UVMView* getRowView() const;
    // The row template's "displayIcon" (true unless it is the boolean false); false without a template.
    bool shouldDisplayIcon() const;
    // The context of one row.
    ComponentContext setupAPI(const std::optional<RecordRepresentation>& rowData) const;

    const kestrimo::UVMView model;
    const ComponentContext context;
    const std::shared_ptr<ListViewModelRepresentation> viewModel;

private:
    // The row template with the row context without a record (setupAPI), made once for this value: its
    // bodies hand the same template to the list, whose rows then compare it by identity.
    const std::shared_ptr<const RowTemplate> rowTemplate_;
    // The node's display properties, read once (see above).
    const std::int64_t size_;
    const std::optional<std::string> title_;
    const std::optional<std::map<std::string, std::string>> fieldMap_;
    const bool fullscreen_;
    const bool displayIcon_;
};

}  // namespace ravensel
