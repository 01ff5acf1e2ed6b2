// The state of an EntryRunner and the work its files share: the waits, the run's set-up (data root, server,
// launch, sign-in), the application's services, the draft queue and the sync's report (RunnerState.cpp), the
// way to a record's page (RunnerNavigation.cpp), the scripts run in a record page (RecordPageScripts.cpp) and
// the pictures (RunnerPictures.cpp). The tour's steps are in TourSteps.cpp, the session's commands in
// SessionCommands.cpp. Private to the host runner's files.
//
// Thread safety: main thread only.
#pragma once

#include "TestSupport/HostRunner/EntryRunner.h"
#include "TestSupport/HostRunner/EntrySummary.h"
#include "TestSupport/HostRunner/StallProbe.h"
#include "TestSupport/HostRunner/StepWaits.h"
#include "TestSupport/HostRunner/TourOutput.h"
#include "TestSupport/HostRunner/WindowScreens.h"

#include "Dastrel/Sources/Core/DraftManagerProtocol.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Web/MainLoop.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelPrimer.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace corvessa {
class HybridViewController;
}
namespace gallowin {
class GallowinManager;
}
namespace nolvaren {
class Nolvaren;
}
namespace platform::ui {
class View;
class ViewController;
}  // namespace platform::ui
namespace platform::web {
class WebView;
}
namespace wendrith {
class WendrithApplication;
}

namespace testsupport {

// How long a step's wait for a screen, a target or an answer may take.
constexpr std::chrono::seconds kStepLimit{30};
constexpr const char* kEditedField = "Phone";

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The hybrid page shown by `screen`: the screen itself or a child it contains (the runtime's page screen
// holds it as a child), depth first; null when there is none.
std::shared_ptr<corvessa::HybridViewController> hybridPageIn(
    const std::shared_ptr<platform::ui::ViewController>& screen);

// The application's runtime plugin, or null.
std::shared_ptr<nolvaren::Nolvaren> runtimePlugin();

// Tells the process, as the machine does when its network changes, that connectivity may have changed:
// the host's connectivity monitor checks again.
void signalNetworkChange();

// Counts the primer's finished syncs (it tells its last sync time after each, failed ones too) and keeps
// the overall status it last told of: the runner's waits read that instead of asking the primer, whose
// answer waits on the main thread for whatever the primer's queue is doing.
class SyncWatch final : public quintarel::PrimerListener {
public:
    // On the primer's queue, where its progress may be read.
    void statusUpdated(const std::shared_ptr<quintarel::PrimingProgressStatus>& progress) override;
    void primedRecordsUpdated(const std::shared_ptr<quintarel::PrimedRecords>&) override {}
    void lastUpdatedAt(const std::string&) override { ++finished; }

    // Takes `status`, read from the primer after this watch was added to it, unless a change was told
    // of meanwhile (that one is newer).
    void seed(const quintarel::PrimingStatus& status);
    // The overall status last told of or seeded; NeverPrimed before either.
    quintarel::PrimingStatus status() const;
    // Whether that status is the one of a sync of this run that ended: completed since `since`, or failed
    // (a failure is never restored from an earlier run's state). A sync that ended before the watch was
    // added counts too (the seed).
    bool syncEnded(platform::foundation::Date since) const;

    std::atomic<int> finished{0};

private:
    mutable std::mutex mutex_;
    std::optional<quintarel::PrimingStatus> status_;
};

struct EntryRunner::State {
    Options options;
    TourOutput output;
    std::ostream& out;
    std::filesystem::path dataRoot;
    std::string token;
    std::string refreshToken;
    PlatformServer server;
    std::optional<platform::web::MainLoop> loop;
    std::unique_ptr<WindowScreens> screens;
    EntrySummary summary;
    // Watches the main thread during the tour.
    StallProbe* probe = nullptr;
    // The syncs of the primer it listens to, and that primer (a rebuilt application has a new one).
    std::shared_ptr<SyncWatch> syncs;
    std::weak_ptr<quintarel::QuintarelPrimer> watchedPrimer;
    // When the application was launched and when its tabs appeared (the wiring, which starts the first
    // sync), by the clock the primer stamps its syncs with.
    platform::foundation::Date launched;
    platform::foundation::Date tabsShown;
    // The tour's offline edit: the record, the field's new value and the drafts listed offline.
    std::string editedRecord;
    std::string editedName;
    std::string editedValue;
    std::vector<std::string> listedDrafts;
    // How many of the server's record edits takeUploads() has told of; none before its first call.
    std::optional<std::size_t> uploadsTold;
    StepWaits waits;

    State(Options givenOptions, std::ostream& output);

    // Runs the main loop until `done` holds; fails `step`, naming `what` it waited for, after `limit` or
    // on an interruption.
    void waitFor(const std::string& step, const std::string& what, std::chrono::seconds limit,
                 const std::function<bool()>& done);

    // The open step's wait.
    void waitFor(const std::string& what, std::chrono::seconds limit, const std::function<bool()>& done);

    // Waits until the selected tab's screen is shown and the main queue is idle.
    void waitForScreen(const std::string& step);

    // Waits until `target` is on screen.
    void waitForTarget(const std::string& step, const std::string& target);

    void waitForIdle();
    std::string redact(std::string text) const;
    void prepareDataRoot();
    void startDemoServer();
    // The program's entry, in-process: its bundle and classes, then the application's launch. An earlier
    // run's scenes are disconnected first, and an account kept by an earlier run holds tokens of an
    // earlier server, so it is signed out.
    void launch();

    // Types the server URL, user and password into the SDK's login screen and signs in.
    void signIn();

    std::shared_ptr<wendrith::WendrithApplication> shell() const;
    bool hasTabs() const;
    std::shared_ptr<quintarel::QuintarelPrimer> primer() const;
    // Listens to the application's primer once it exists; true once it does. A new primer gets a new
    // count.
    bool watchPrimer();

    std::shared_ptr<gallowin::GallowinManager> serviceManager() const;
    // The worker's draft queue as its draft manager answers it.
    std::vector<dastrel::DraftQueueItem> draftItems();


    // "completed: Account 50/50, Contact 50/50 (100 records)", or "error: <text>".
    // Per type, the records the store holds (its primed records, which the offline screens list) of the
    // server's count. Not the primer's running count: a delta sync adds to it, so a kept data root synced
    // from a larger set would read "Account 300/200".
    // REQUIRES: watchPrimer() watches `primer`.
    std::string syncReport(const quintarel::QuintarelPrimer& primer) const;

    std::size_t tabIndex(const std::string& title) const;
    // The title of the selected tab's top screen, or "".
    std::string screenTitle() const;

    // Tells the process that the network changed and waits until the home's status card says `status`.
    void waitForConnectivity(const std::string& status);

    // Whether the runtime was reset without a rebuild (the host's Clear caches): the application is there,
    // its services are gone.
    bool runtimeReset() const;

    // Whether the SDK's reachability, which the connectivity monitor sets, says the instance is reachable.
    static bool reachable();

    // Waits until the draft queue holds none of `ids`.
    void waitForUploads(const std::vector<std::string>& ids);

    // The SDK logger's components (the host's log among them), secrets redacted, as
    // "<run folder>/logs/host.log", readable by its owner only like the data root's files.
    void writeLog() const;

    // The home's connection status as its card shows it, or "no status card".
    std::string homeStatus() const;

    // The way to a record's page, and back.
    // The home on the Offline tab, its object rows named.
    void showHome(const std::string& step);

    // From the home to its first object type's record list.
    void openFirstObjectType(const std::string& step);

    // Opens a record of the home's first object type as the runtime plugin's page (the first row, or the
    // row that shows `name`) and waits for its route; the page's picture is written as `picture`. Answers
    // the record page as recordPage() reads it.
    platform::foundation::JSON openRecord(const std::string& step, const std::string& picture,
                                          const std::optional<std::string>& name = std::nullopt);

    // Taps the first record row of the list on screen (or the row that shows `name`) and waits for the
    // runtime plugin's page of it.
    std::shared_ptr<corvessa::HybridViewController> openRecordPage(
        const std::string& step, const std::optional<std::string>& name = std::nullopt);

    // Opens each object type's list from the home (its row tapped by its title) and a record's page from
    // it, one after the other; answers how many types there were.
    std::size_t openEveryList(const std::string& step);

    // The hybrid page the selected tab shows, or null.
    std::shared_ptr<corvessa::HybridViewController> shownPage() const;

    // The record page the selected tab shows, once its route has shown the record (a page still loading
    // is waited for, as a person waits for it); fails `step` at once when no hybrid page is shown or its
    // route ended on another page, and when the record does not show within the step's limit.
    platform::web::WebView& shownRecordPage(const std::string& step);

    // Whether the runtime plugin's last page has ended its navigation (true without one).
    bool pageRouted() const;

    // Whether the home (the Offline tab's first screen, nothing over it) is shown without its named rows.
    bool homeShownWithoutRows() const;

    // Back to the selected tab's first screen, nothing presented.
    void popToTabRoot();

    // The scripts run in a record page.
    // Runs `script` (a function body) in the page with `arguments` (text values) as its parameters and
    // answers its value's JSON, or fails the open step.
    platform::foundation::JSON inPage(platform::web::WebView& view, const std::string& script,
                                      platform::foundation::JSON arguments = platform::foundation::JSON::object());

    // The record page shown, as recordPageOf (PageAnswers.h) reads it: {"id", "name", "fields": {api name:
    // shown value}, "labels", "editable": [api names], "status", "shown": "yes" once the record is drawn};
    // "id" is null on a page without a record.
    platform::foundation::JSON recordPage(platform::web::WebView& view);

    // Types `value` into the record page's field `field` as a person does (the field's input event
    // follows); a picklist takes the option whose value or label is `value`, whatever the case. Answers
    // what the field holds then, read back from the page (a picklist's label). Fails `step` when the page
    // has no such field (naming its fields) or the picklist no such option (naming its options).
    std::string editField(platform::web::WebView& view, const std::string& field, const std::string& value,
                          const std::string& step);

    // Taps the record page's Save button and waits for the page to tell how the edit was kept; answers
    // that text.
    std::string saveRecord(platform::web::WebView& view, const std::string& step);

    // The page scans the printed picture inline through the document scanner plugin of the host's bridge
    // plugins: answers the first line read and the count of text blocks.
    std::string scanFromPage(platform::web::WebView& view);

    // Pictures.
    // Writes the window as picture `name` with the page drawn in the place of the view holding its web
    // view (`holder`; the page alone when there is none), the page laid out at the window's width first;
    // the window's dump beside it.
    void pageShot(platform::web::WebView& view, const platform::ui::View* holder, const std::string& name);

    // Runs the loop until the page reports `width` as its layout width (the page size takes a few turns),
    // for at most a few seconds; a page that never does is pictured as it is.
    void waitForPageWidth(platform::web::WebView& view, int width);

    // Writes the window as picture `name`, with its dump beside it.
    std::filesystem::path shot(const std::string& name);

    // Writes what the window shows as picture `name`: with the hybrid page on screen (the topmost
    // presented one, else the selected tab's) drawn from its snapshot as pageShot() draws it, else as shot().
    std::filesystem::path screenShot(const std::string& name);
};

}  // namespace testsupport
