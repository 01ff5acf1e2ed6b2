/*
 * Shows records as a list whose rows all come from one template node. The constructor reads the
 * display settings and builds the shared row template; body then only combines them with the
 * current records. The list gets a row builder together with a comparable value describing what
 * that builder depends on, since a lambda cannot be compared itself.
 */
#include "Ravensel/RVLComponents/RVLList.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Ravensel/BaseComponents/QuorvaneList.h"
#include "Ravensel/Mapper/RowTemplate.h"
#include "Ravensel/RVLComponents/RVLViewMoreButton.h"
#include "Ravensel/Utilities/NodeProperties.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

// A context without properties counts as not fullscreen.
bool fullscreenProperty(const ComponentContext& context) {
    return context.properties && booleanProperty(*context.properties, "fullscreen").value_or(false);
}

// What the row builder reads besides the record: the row template and the row context without a record.
struct RowTemplateInput {
    std::shared_ptr<const RowTemplate> row;

    // Identity is the cheap check for bodies of the same RVLList value; the deeper comparison
    // covers a rebuilt one. row must not be null, which holds because body returns before making
    // this value when there is no template.
    bool operator==(const RowTemplateInput& other) const {
        return row == other.row || row->hasSameInputs(*other.row);
    }
};

}  // namespace

// Members are initialized in declaration order. getRowView, setupAPI and shouldDisplayIcon read
// model, context and viewModel, so those three must stay declared first.
RVLList::RVLList(kestrimo::UVMView model, ComponentContext context,
                 std::shared_ptr<ListViewModelRepresentation> viewModel)
    : model(std::move(model)),
      context(std::move(context)),
      viewModel(std::move(viewModel)),
      rowTemplate_(getRowView() ? std::make_shared<const RowTemplate>(*getRowView(), setupAPI(std::nullopt)) : nullptr),
      size_(integerProperty(this->model.properties, "size").value_or(QuorvaneList::Constants::DEFAULT_LIST_SIZE)),
      title_(textProperty(this->model.properties, "title")),
      fieldMap_(textMapProperty(this->model.properties, "fieldMap")),
      fullscreen_(fullscreenProperty(this->context)),
      displayIcon_(shouldDisplayIcon()) {}

// The pointer refers into this value's own model and must not outlive it.
const kestrimo::UVMView* RVLList::getRowView() const {
    const auto& region = model.regions.components;
    if (!region || region->components.empty()) return nullptr;
    return &region->components.front();
}

bool RVLList::shouldDisplayIcon() const {
    const auto* row = getRowView();
    if (!row) return false;
    return booleanProperty(row->properties, "displayIcon").value_or(true);
}

ComponentContext RVLList::setupAPI(const std::optional<RecordRepresentation>& rowData) const {
    return ComponentContext(rowData, context.dataProvider, context.platformAPI, viewModel, context.bundleId,
                            kestrimo::FreeJSONObject{}, std::nullopt, context.transactionId());
}

d::Element RVLList::body(d::BuildContext& ctx) const {
    ctx.observe(viewModel);
    if (!rowTemplate_) return d::Element();
    // The builder holds its own share of the template, so it does not depend on this RVLList
    // staying alive.
    auto rowBuilder = [rowTemplate = rowTemplate_](const RecordRepresentation& record) {
        return rowTemplate->row(record);
    };
    auto list = d::component<QuorvaneList>(viewModel, size_, title_, fieldMap_, fullscreen_, displayIcon_,
                                           std::nullopt, std::move(rowBuilder),
                                           d::AnyValue(RowTemplateInput{rowTemplate_}));
    // The footer needs more records than the size: with size 5, five records give the list alone
    // and six add the button. The cast keeps the comparison signed.
    if (size_ >= static_cast<std::int64_t>(viewModel->sharedRecords()->size())) return list;
    return d::group(std::move(list),
                    d::component<RVLViewMoreButton>(context, model).padding(ui::Edges::leading, 16));
}

}  // namespace ravensel
