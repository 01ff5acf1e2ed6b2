// The "My Offline Records" card ("packlet/summary"): one tappable row that sums up what the primer keeps
// offline: the number of object types and of records (compact above 999), a downloading or
// download-error suffix, a progress ring while a type downloads (else an error icon after a failure) and
// a chevron. A tap opens the offline home. The card watches a primer view model of its own.
//
// Every figure is derived from the progress entries on each build; the card keeps no state.
//
// Thread safety: a value; its body and tap run on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Quintarel/Export.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tessaline {
class PlatformAPI;
}

namespace quintarel {

class PrimerViewModel;
class QuintarelPrimer;

class QUINTAREL_EXPORT PackletSummaryCard final : public platform::declarative::Component {
public:
    // Makes the card's own view model over `primer`.
    PackletSummaryCard(const std::shared_ptr<QuintarelPrimer>& primer, std::shared_ptr<tessaline::PlatformAPI> api);
    // Watches the given view model.
    PackletSummaryCard(std::shared_ptr<PrimerViewModel> primerVM, std::shared_ptr<tessaline::PlatformAPI> api);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    std::size_t numberOfObjects() const;
    // Some type's status is InProgress.
    bool isDownloading() const;
    // Some type's status is Error.
    bool hasErrors() const;
    // (records completed + 1) / (total records + 1) over every type; 1 without types.
    float progress() const;
    std::string objectsString() const;
    // The total of records; in compact notation ("1K") when above 999.
    std::string numberOfRecords() const;
    // The downloading suffix, else the download-errors suffix, else nothing; each brings its own bullet.
    std::string status() const;

    // Opens the offline home; nothing without a destination or a navigation.
    void navigateToQuintarel() const;

    const std::shared_ptr<tessaline::PlatformAPI> api;
    const std::shared_ptr<PrimerViewModel> primerVM;

private:
    platform::declarative::Element summaryCardContent() const;
    platform::declarative::Element indicator() const;
    std::string countsLine() const;
};

}  // namespace quintarel
