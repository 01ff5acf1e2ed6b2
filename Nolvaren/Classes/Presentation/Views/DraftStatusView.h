// The draft status badge ("nolvaren/draftStatus"): a card with the number of pending drafts, the sync's
// remaining count and progress ring while syncing, and a red strip while the first draft has failed. A tap
// opens the drafts list page: a "native__mobileHomeBuilder" page reference whose state "UEM" carries the
// "rvl_drafts_list.json" layout as one JSON string. Nothing is drawn while no draft waits.
//
// Thread safety: an immutable value; its body and tap run on the main thread.
#pragma once

#include "Kestrimo/UVM/UVMRoot.h"
#include "Nolvaren/Export.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/Mapper/ComponentContext.h"

#include <memory>
#include <optional>
#include <string>

namespace nolvaren {

class DraftStatusViewModel;

class NOLVAREN_EXPORT DraftStatusView final : public platform::declarative::Component {
public:
    DraftStatusView(std::shared_ptr<DraftStatusViewModel> draftStatusViewModel, ravensel::ComponentContext context);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // (syncTotal - pending + 1) / (syncTotal + 1); negative when drafts were added during the sync.
    float progress() const;
    // The drafts-list layout of Nolvaren's bundle; none (with one error line) when missing or unreadable.
    std::optional<kestrimo::UVMRoot> getDraftsListUEM() const;
    // The tap: sends the drafts-list page reference to the context's navigation.
    void navigateToDraftsList() const;
    // The page reference the tap sends, as JSON text; none when the layout cannot be encoded.
    std::optional<std::string> draftsListPageReference() const;

private:
    platform::declarative::Element statusRow() const;
    platform::declarative::Element errorStrip() const;
    void logError(const std::string& message) const;

    std::shared_ptr<DraftStatusViewModel> draftStatusViewModel_;
    ravensel::ComponentContext context_;
};

}  // namespace nolvaren
