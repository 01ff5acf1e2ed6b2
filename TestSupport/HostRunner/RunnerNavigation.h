// The way to a record's page and back, as a person goes: the home on the Offline tab with its object rows,
// an object type's record list, a record's hybrid page from a row of it, each type's list in turn, and back
// to the selected tab's first screen; and the home's word on the connection once the network changed. Each
// step waits as a person waits for what it opened (RunWaits) and fails the step it is given (RunFailure)
// when that does not come.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Foundation/JSON.h"

#include <memory>
#include <optional>
#include <string>

namespace corvessa {
class HybridViewController;
}
namespace platform::web {
class WebView;
}

namespace testsupport {

class RunWaits;
class WindowScreens;

// The home on the Offline tab, its object rows named.
void showHome(RunWaits& waits, WindowScreens& screens, const std::string& step);

// From the home to its first object type's record list.
void openFirstObjectType(RunWaits& waits, WindowScreens& screens, const std::string& step);

// Opens a record of the home's first object type as the runtime plugin's page (the first row, or the row
// that shows `name`) and waits for its route; the page's picture is written as `picture`. Answers the
// record page as recordPage() (RecordPageScripts.h) reads it.
platform::foundation::JSON openRecord(RunWaits& waits, WindowScreens& screens, const std::string& step,
                                      const std::string& picture,
                                      const std::optional<std::string>& name = std::nullopt);

// Taps the first record row of the list on screen (or the row that shows `name`) and waits for the
// runtime plugin's page of it.
std::shared_ptr<corvessa::HybridViewController> openRecordPage(RunWaits& waits, WindowScreens& screens,
                                                               const std::string& step,
                                                               const std::optional<std::string>& name = std::nullopt);

// Opens each object type's list from the home (its row tapped by its title) and a record's page from it,
// one after the other; answers how many types there were.
std::size_t openEveryList(RunWaits& waits, WindowScreens& screens, const std::string& step);

// The record page the selected tab shows, once its route has shown the record (a page still loading is
// waited for, as a person waits for it); fails `step` at once when no hybrid page is shown or its route
// ended on another page, and when the record does not show within the step's limit.
platform::web::WebView& shownRecordPage(RunWaits& waits, WindowScreens& screens, const std::string& step);

// Whether the runtime plugin's last page has ended its navigation (true without one).
bool pageRouted();

// Whether the home (the Offline tab's first screen, nothing over it) is shown.
bool homeShown(const WindowScreens& screens);

// Whether the home is shown without its named rows.
bool homeShownWithoutRows(const WindowScreens& screens);

// Waits until the home shows its object rows with their names; fails `step` at once when the runtime was
// reset (the host's Clear caches), whose rows come only once `reload` starts it again.
void waitForHomeRows(RunWaits& waits, const WindowScreens& screens, const std::string& step);

// Back to the selected tab's first screen, nothing presented.
void popToTabRoot(RunWaits& waits, WindowScreens& screens);

// Tells the process that the network changed and waits, on the home, until its status card says `status`;
// fails the open step when it does not.
void waitForConnectivity(RunWaits& waits, WindowScreens& screens, const std::string& status);

}  // namespace testsupport
