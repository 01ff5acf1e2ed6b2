// One row of the offline objects list: an object type's icon on its colour, its plural label, the state of
// its download (error icon, progress ring, spinner, success icon or record count) and a chevron. A tap
// opens the type's offline records page ("native__packletObjectHome").
//
// The row observes the type's progress entry. When the entry turns Completed, the row shows the success
// icon and switches to the record count one second later (at once when it completed more than a second
// ago); the delayed switch holds the row's state weakly, so a row that has left the screen is not written.
//
// Thread safety: a value; its body, tap and delayed switch run on the main thread, and the entry it
// observes must be written on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Quintarel/Export.h"

#include <memory>

namespace tessaline {
class PlatformAPI;
}

namespace quintarel {

class PrimingCategoryProgressStatus;
class PrimingStatus;

class QUINTAREL_EXPORT PackletObjectRow final : public platform::declarative::Component {
public:
    PackletObjectRow(std::shared_ptr<tessaline::PlatformAPI> platformAPI,
                     std::shared_ptr<PrimingCategoryProgressStatus> progressStatus);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // (recordsCompleted + 1) / (totalRecords + 1): 0 of 9 gives 0.1, 9 of 9 gives 1; above 1 when more
    // records completed than the total.
    float progress() const;

    // Sends the type's records page to the platform's navigation; nothing without a platform API, a
    // destination or a navigation.
    void navigateToObjectHome() const;

    const std::shared_ptr<tessaline::PlatformAPI> platformAPI;
    const std::shared_ptr<PrimingCategoryProgressStatus> categoryStatus;

private:
    platform::declarative::Element objectRowContent(bool completedSync) const;
    platform::declarative::Element iconView() const;
    platform::declarative::Element syncStatusView(bool completedSync) const;
    platform::declarative::Element completedStatusView(bool completedSync) const;
};

}  // namespace quintarel
