// The detail screen of one queued draft: its target, operation and last upload error, its raw JSON and the
// data of the record it targets. Its menu copies everything shown to the pasteboard (a confirmation shows
// for 2 seconds) or deletes the draft after a confirmation; a successful delete closes the screen.
//
// The overlay's reset and the closing are main-queue blocks over captured values, never the screen itself.
//
// Thread safety: a value; its body runs on the main thread.
#pragma once

#include "Dastrel/Sources/Core/DraftQueueItem.h"
#include "Platform/Declarative/Component.h"
#include "Tarvelle/Export.h"

#include <memory>
#include <optional>
#include <string>

namespace tarvelle {

class DraftModel;

class TARVELLE_EXPORT DraftDetailView : public platform::declarative::Component {
public:
    static constexpr const char* kLogType = "Tarvelle/DraftDetailView";
    static constexpr int kCopyConfirmationMilliseconds = 2000;

    DraftDetailView(dastrel::DraftQueueItem draft, std::shared_ptr<DraftModel> draftModel)
        : draft(std::move(draft)), draftModel(std::move(draftModel)) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The text a copy puts on the pasteboard: both section titles and contents, each indented by four spaces.
    static std::string copiedText(const dastrel::DraftQueueItem& draft, const std::optional<std::string>& recordDetails);

    const dastrel::DraftQueueItem draft;
    const std::shared_ptr<DraftModel> draftModel;
};

}  // namespace tarvelle
