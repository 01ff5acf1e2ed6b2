// The "testharness/draftsList" screen: one row per queued draft, drawn through the node's first child (the
// row template) and opening the draft's detail; separators between rows. The rows stand in a lazy stack that
// scrolls, made when the stack builds them, so a long queue builds the rows it shows. Without a row template
// it shows a loading placeholder, with an empty queue the empty state. The list keeps the first model it is
// given for as long as it stays on screen.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Dastrel/Sources/Core/DraftQueueItem.h"
#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/Mapper/ComponentContext.h"
#include "Tarvelle/Export.h"

#include <memory>
#include <optional>
#include <vector>

namespace tessaline {
class PlatformAPI;
}

namespace tarvelle {

class DraftModel;

class TARVELLE_EXPORT DraftsListView : public platform::declarative::Component {
public:
    DraftsListView(kestrimo::UVMView model, std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                   std::shared_ptr<DraftModel> draftModel)
        : model(std::move(model)), platformAPI(std::move(platformAPI)), draftModel(std::move(draftModel)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The row template: the first child of the node's components region; none when there is none.
    std::optional<kestrimo::UVMView> getRowView() const;
    // The context of one row: the draft as a record, with the list's platform API.
    ravensel::ComponentContext getComponentContext(const dastrel::DraftQueueItem& draftItem) const;
    // The draft as the row's record: status as main line, object type (or "unknown-draft-type") below.
    static ravensel::RecordRepresentation rowRecord(const dastrel::DraftQueueItem& draftItem);

    const kestrimo::UVMView model;
    const std::shared_ptr<tessaline::PlatformAPI> platformAPI;
    const std::shared_ptr<DraftModel> draftModel;

private:
    // The rows of `drafts`, made when the lazy stack builds them.
    platform::declarative::Element list(const kestrimo::UVMView& rowView,
                                        std::shared_ptr<const std::vector<dastrel::DraftQueueItem>> drafts,
                                        const std::shared_ptr<DraftModel>& ownModel) const;
    // One draft's entry: the link to its detail, then a separator unless it is the last.
    platform::declarative::Element row(const kestrimo::UVMView& rowView, const dastrel::DraftQueueItem& draft,
                                       bool isLast, const std::shared_ptr<DraftModel>& ownModel) const;
};

}  // namespace tarvelle
