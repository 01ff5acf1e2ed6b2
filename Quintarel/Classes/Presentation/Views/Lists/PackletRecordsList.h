// The body of an object type's offline records page ("packlet/recordsList"): the records the primer has
// primed for the type, as a record list headed by a search bar and the type's priming status card, with a
// create-record button in the navigation bar while records exist and the type allows creating. While no
// record of the type is at hand it shows instead the progress card (a sync runs), the problem screen (the
// type failed) or the "downloading" screen.
//
// Made once per request of the component: the type, its plural label (the page title) and whether records
// may be created are fixed then, and the node's "searchHint" and "pageRef" (the type's offline search) are
// written into the page's own copy of the node. Everything else is derived from the shared primer view
// model on every build; the page queries no data provider. The records come as the view model's rows of
// the type (PrimerViewModel::primedRecordRows): a record is converted when the list builds its row.
//
// Thread safety: a value; its body and button run on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMView.h"
#include "Platform/Declarative/Component.h"
#include "Quintarel/Export.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quintarel {

class PrimedRecordRows;
class PrimerViewModel;
class PrimingStatus;
class QuintarelError;

class QUINTAREL_EXPORT PackletRecordsList final : public platform::declarative::Component {
public:
    PackletRecordsList(kestrimo::UVMView model, ravensel::ComponentContext context,
                       std::shared_ptr<PrimerViewModel> primerVM);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The error screen's texts under "title" and "description": the missing view quick action's when the
    // error wraps one describing itself as "missingViewAction", else the general download error's.
    static std::map<std::string, std::string> errorMessage(const QuintarelError& packletError);

    // (records completed + 1) / (total records + 1) of the type; 1 without a progress entry.
    float progress() const;
    // Primed records of the type exist.
    bool recordsExist() const;
    bool shouldApplyToolBar() const;
    // The row template: the first child of the node; none without children.
    std::optional<kestrimo::UVMView> getRowView() const;
    // The create button's tap: opens the type's create quick action; nothing without a platform API, a
    // page reference, a destination or a navigation.
    void createRecord() const;

    const kestrimo::UVMView model;
    const ravensel::ComponentContext context;
    const std::shared_ptr<PrimerViewModel> primerVM;
    const std::string entityType;
    const std::string entityLabel;
    const bool creatable;

private:
    platform::declarative::Element content() const;
    platform::declarative::Element recordList(const kestrimo::UVMView& rowTemplate,
                                              std::shared_ptr<const PrimedRecordRows> rows) const;
    platform::declarative::Element getStatusCardView(const std::optional<PrimingStatus>& primingStatus) const;
    platform::declarative::Element createRecordButton() const;
};

}  // namespace quintarel
