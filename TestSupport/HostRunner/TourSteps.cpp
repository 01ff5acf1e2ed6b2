/*
 * Drives the running app through a fixed tour and reports what it showed. tour() calls the tour
 * methods in order; except for tourLists(), each begins a numbered step, works the screens and
 * ends the step with its line. They share `*state_`: tourOfflineEdit() and tourDrafts() leave the
 * edited record and the listed drafts there, and tourOnline() checks the server against them.
 * finish() belongs after tour(): it starts the server that the reboot step stopped and makes this
 * tour's folders the kept ones. A RunFailure thrown before that leaves the earlier kept folders in
 * place.
 */
#include "TestSupport/HostRunner/EntryRunner.h"

#include "Corvessa/Container/HybridContainer.h"
#include "Corvessa/Container/HybridViewController.h"
#include "Gallowin/Domain/Runtime/VSDKBootstrapper.h"
#include "Gallowin/Domain/Service/GallowinManager.h"
#include "Nolvaren/Classes/Domain/Nolvaren.h"
#include "Nolvaren/Classes/Domain/NolvarenHybridContainerManager.h"
#include "Nolvaren/Classes/Domain/NolvarenNavigation.h"
#include "Nolvaren/Classes/Presentation/NolvarenViewController.h"
#include "Outside/QuorvaneSDK/QVApplication.h"
#include "Platform/Dispatch/MainQueue.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/MissingResources.h"
#include "Platform/UI/Window.h"
#include "Platform/Web/WebView.h"
#include "Quintarel/Classes/Presentation/Download/PrimingProgressStatus.h"
#include "TestSupport/HostRunner/ConsoleDumps.h"
#include "TestSupport/HostRunner/CountedText.h"
#include "TestSupport/HostRunner/DumpReading.h"
#include "TestSupport/HostRunner/PageAnswers.h"
#include "TestSupport/HostRunner/RecordPageScripts.h"
#include "TestSupport/HostRunner/RunFailure.h"
#include "TestSupport/HostRunner/RunLog.h"
#include "TestSupport/HostRunner/RunnerDrafts.h"
#include "TestSupport/HostRunner/RunnerNavigation.h"
#include "TestSupport/HostRunner/RunnerPictures.h"
#include "TestSupport/HostRunner/RunnerState.h"
#include "TestSupport/HostRunner/RunningApplication.h"
#include "TestSupport/HostRunner/SyncProgress.h"
#include "TestSupport/HostRunner/TourFolders.h"
#include "TestSupport/HostRunner/WindowReadings.h"
#include "Wendrith/Classes/WendrithApplication.h"
#include "Wendrith/Classes/WendrithServiceProvider.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <sstream>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;
using outside::quorvanesdk::QVApplication;

constexpr const char* kRecordsTab = "Records";
constexpr const char* kSearchQuery = "1";
// Bounds the wait in finish() for the upload that follows the move to the background.
constexpr std::chrono::seconds kTelemetryLimit{60};

// A phone number for the tour's edit that differs from run to run (the server keeps the last one).
std::string newPhoneNumber() {
    const auto seconds = static_cast<long>(std::time(nullptr));
    // The remainder is 0 to 8999, so the sum always has four digits: 1700000000 seconds leave 8000
    // and give "(628) 555-9000". The numbers come round again after 9000 seconds, two and a half
    // hours.
    const auto digits = std::to_string(1000 + seconds % 9000);
    return "(628) 555-" + digits;
}

}  // namespace

void EntryRunner::tour() {
    auto& state = *state_;
    StallProbe probe;
    state.probe = &probe;
    std::string longestStep;
    double longest = 0;
    // Runs one part of the tour and keeps the longest stall with the name of its part. The probe
    // is reset first, so each reading belongs to one part alone. A tie keeps the earlier name:
    // stalls of 0.2, 0.5 and 0.5 seconds name the second part. These names appear only in the
    // stall line and may differ from the step's own, as "offline record" does from "offline edit".
    const auto step = [&](const char* name, const std::function<void()>& run) {
        probe.reset();
        run();
        if (probe.longestSeconds() > longest) {
            longest = probe.longestSeconds();
            longestStep = name;
        }
    };
    step("sync", [&] { tourSync(); });
    step("record list", [&] { tourRecordList(); });
    step("record page", [&] { tourRecordPage(); });
    step("lists", [&] { tourLists(); });
    step("search", [&] { tourSearch(); });
    step("records", [&] { tourRecords(); });
    step("tools", [&] { tourTools(); });
    step("profile", [&] { tourProfileMenu(); });
    // The next four depend on their order. The server stops here and stays stopped while a record
    // is edited and the drafts are listed; "online" starts it again and expects exactly those
    // drafts to arrive.
    step("offline", [&] { tourOffline(); });
    step("offline record", [&] { tourOfflineEdit(); });
    step("drafts", [&] { tourDrafts(); });
    step("online", [&] { tourOnline(); });
    // Stops the server once more and leaves it stopped, so this has to follow the upload check;
    // finish() starts it again.
    step("offline reboot", [&] { tourOfflineReboot(); });
    state.probe = nullptr;
    state.summary.longestStallSeconds = longest;
    // The stream is shared with the step lines, so std::defaultfloat takes back std::fixed once
    // the figure is out.
    state.output.out() << "stall: the longest " << std::fixed << std::setprecision(3) << longest << "s (" << longestStep
                       << ")" << std::defaultfloat << std::endl;
}

// Opens no numbered step, so it times itself and prints its own line. Until tourSearch() begins
// the next step, TourOutput::place() answers "after step 4, record page", and a picture counted
// here gets a line of its own.
void EntryRunner::tourLists() {
    auto& state = *state_;
    const auto start = Clock::now();
    const std::size_t types = openEveryList(*state.waits, *state.screens, "lists");
    state.summary.listsSeconds = secondsSince(start);
    state.output.out() << "lists: " << counted(types, "object type", "object types")
                       << ", each list and a record's page from it opened in " << std::fixed << std::setprecision(3)
                       << state.summary.listsSeconds << "s" << std::defaultfloat << std::endl;
}

void EntryRunner::tourSync() {
    auto& state = *state_;
    auto& waits = *state.waits;
    auto& screens = *state.screens;
    state.output.begin(2, "sync");
    if (!state.watchPrimer()) throw RunFailure("sync", "no primer");
    // The wiring started the first sync; it ends completed or with an error.
    {
        SyncProgress progress(state.output.out(), state.options.progressInPlace);
        // The condition also feeds the progress display: each time it is checked, it shows the
        // current counts before it asks whether the sync has ended.
        waits.waitFor("sync", "the first sync's end", kSyncLimit, [&] {
            progress.show(state.syncs->counts());
            return state.syncs->syncEnded(state.launched);
        });
    }
    // Taken before the work on the home screen, so the step's time can be split into the wait for
    // the sync and the rest. Times are kept as whole hundredths from here on, because figures
    // rounded one by one might not add up in the printed line.
    const long waited = TourOutput::hundredths(state.output.elapsed());
    const auto report = state.syncs->report();
    // A report with any other beginning is itself the failure's message, so the cause reaches the
    // reader as the sync worded it.
    if (!report.starts_with("completed:")) throw RunFailure("sync", report);
    // A sync that ended with types short of their records: the tour goes on, the run fails at its end.
    const auto holdings = state.syncs->holdings();
    state.summary.storedRecords = holdings.stored;
    state.summary.serverRecords = holdings.total;
    state.summary.notStored = SyncWatch::notStored(holdings.shortfalls);
    // The sync runs from the wiring, when the tabs appeared, to its end, which the completed status dates
    // (it may have ended before this step began).
    const auto status = state.syncs->status();
    const auto now = platform::foundation::Clock::sharedSystem()->now();
    const auto end = status.kind() == quintarel::PrimingStatus::Kind::Completed ? status.lastUpdated() : now;
    // The sync's time is never less than what this step waited for it, which keeps `ran - waited`
    // below from going negative. With the tabs shown 3.50s before the end and 1.20s waited here,
    // `ran` is 350 and the line says 2.30s before this step and 1.20s in it.
    const long ran =
        std::max(waited, TourOutput::hundredths(end.secondsSince1970() - state.tabsShown.secondsSince1970()));
    state.summary.syncSeconds = static_cast<double>(ran) / 100;
    // The home once it has its data: the status card with the sync's time over the object rows.
    waits.waitFor("sync", "the home's status card", kStepLimit, [&] {
        // The card alone is not enough: work still queued on the main queue could change the home
        // while its picture is taken.
        return homeStatus(screens) != kNoStatusCard && platform::dispatch::MainQueue::pendingCount() == 0;
    });
    testsupport::shot(waits, screens, "home");
    state.output.end([&](double seconds) {
        // Rounds the same reading that end() prints, so the wait and the rest add up to the line's
        // last figure: 1.20s waited in a step of 2.00s leaves 0.80s.
        const long rest = std::max(0L, TourOutput::hundredths(seconds) - waited);
        return report + (state.summary.notStored.empty() ? "" : "; " + state.summary.notStored) + "; the sync ran " +
               TourOutput::secondsText(ran) + " from the wiring: " + TourOutput::secondsText(ran - waited) +
               " before this step, " + TourOutput::secondsText(waited) +
               " waited for in it; the home's status card and its picture " + TourOutput::secondsText(rest) +
               "; the home says " + homeStatus(screens);
    });
}

void EntryRunner::tourRecordList() {
    auto& state = *state_;
    auto& waits = *state.waits;
    auto& screens = *state.screens;
    state.output.begin(3, "record list");
    openFirstObjectType(waits, screens, "record list");
    // Read before the picture is taken, so the summary's list time holds only the opening. In a
    // step of 0.60s that opened in 0.42s, the line gives the other 0.18s to the picture.
    const long opened = TourOutput::hundredths(state.output.elapsed());
    state.summary.listSeconds = static_cast<double>(opened) / 100;
    testsupport::shot(waits, screens, "record-list");
    // The records the list holds, not the rows it built for its window.
    const auto records = listedRows(screens.dump(), kRecordRow);
    state.output.end([&](double seconds) {
        return screenTitle(screens) + ", " + counted(records, "record", "records") + " listed; opened in " +
               TourOutput::secondsText(opened) + ", pictured in " +
               TourOutput::secondsText(std::max(0L, TourOutput::hundredths(seconds) - opened));
    });
    // Comes after end(), so the way back to the tab's root is not in the step's time, and a
    // failure in it is placed "after step 3".
    popToTabRoot(waits, screens);
}

void EntryRunner::tourRecordPage() {
    auto& state = *state_;
    auto& waits = *state.waits;
    auto& screens = *state.screens;
    state.output.begin(4, "record page");
    const auto page = openRecord(waits, screens, "record page", "record-page");
    // The fields by the labels the page shows, in its order.
    std::string fields;
    for (const auto& label : page["labels"]) fields += (fields.empty() ? "" : ", ") + label.get<std::string>();
    // The page reaches the device through the host's bridge plugins: it has the document scanner read a
    // printed test picture.
    const auto scanned = scanFromPage(waits, *shownPage(screens)->webView());
    // A page without a name or an id does not fail here: the line then says "no record" or "?".
    // tourOfflineEdit() is stricter and throws when the id is empty, because it has to find the
    // record again.
    state.output.end(page.value("name", std::string("no record")) + " (" + page.value("id", std::string("?")) +
                     "): " + counted(page["fields"].size(), "field", "fields") + " (" + fields + "), " +
                     std::to_string(page["editable"].size()) +
                     " editable; from the page, the document scanner plugin read " + scanned + " in a test picture");
    popToTabRoot(waits, screens);
}

// Shows that the search opens and takes a query. The rows it finds are not counted or checked;
// they are only in the picture.
void EntryRunner::tourSearch() {
    auto& state = *state_;
    auto& waits = *state.waits;
    auto& screens = *state.screens;
    state.output.begin(5, "search");
    openFirstObjectType(waits, screens, "search");
    screens.tap("search_field");
    // The tap opens the search, so the query has to wait until the search's own list is there.
    waits.waitForTarget("search", "search_list");
    screens.search(kSearchQuery);
    waits.waitForIdle();
    testsupport::shot(waits, screens, "search");
    state.output.end(std::string("query \"") + kSearchQuery + "\" typed");
    popToTabRoot(waits, screens);
}

// Goes down one level at a time, from the object types to a type's records, a record's quick
// actions and an action's page. It taps the first row at each level and counts the rows before it
// taps, while that list is the one shown.
void EntryRunner::tourRecords() {
    auto& state = *state_;
    auto& waits = *state.waits;
    auto& screens = *state.screens;
    state.output.begin(6, "records");
    screens.selectTab(tabIndex(screens, kRecordsTab));
    waits.waitForScreen("records");
    // Waits for the first row of `list` and returns it.
    const auto firstRow = [&](const std::string& list) {
        std::optional<std::string> first;
        waits.waitFor("records", "a first row in \"" + list + "\"", kStepLimit, [&] {
            first = firstBrowsingRow(screens.dump(), list);
            return first.has_value();
        });
        // Relies on waitFor() returning only when its condition held; `first` has a value only
        // then.
        return *first;
    };
    const auto firstType = firstRow("listview_kobjects");
    const auto types = browsingRows(screens.dump(), "listview_kobjects");
    waits.waitForIdle();
    testsupport::shot(waits, screens, "record-types");
    screens.tap(firstType);
    const auto record = firstRow("listview_records");
    waits.waitForIdle();
    // The row's identifier without its "row_" is the type's name for the line: "row_Account"
    // prints as "Account".
    const auto type = firstType.substr(std::string("row_").size());
    const auto records = browsingRows(screens.dump(), "listview_records");
    testsupport::shot(waits, screens, "records");
    screens.tap(record);
    const auto action = firstRow("listview_quickactions");
    waits.waitForIdle();
    const auto actions = browsingRows(screens.dump(), "listview_quickactions");
    testsupport::shot(waits, screens, "records-quick-actions");

    // The action's hybrid page, shown by the runtime plugin once its navigation succeeded.
    const auto runtime = runtimePlugin();
    if (!runtime) throw RunFailure("records", "no runtime plugin");
    // Kept from before the tap, so that the wait below cannot take a page that an earlier
    // navigation left for the one this action opens.
    const auto before = runtime->nolvarenNavigation()->lastViewController();
    screens.tap(action);
    waits.waitFor("records", "the quick action's page, its navigation ended, with the main queue idle", kTabLimit, [&] {
        const auto page = runtime->nolvarenNavigation()->lastViewController();
        // The result has no value while the navigation runs and holds true or false once it ended.
        // Waiting for either lets a failed navigation end the wait at once, not at the time limit;
        // the check after the wait tells the two apart.
        return page && page != before && page->navigationIsSucess().has_value() &&
               platform::dispatch::MainQueue::pendingCount() == 0;
    });
    // Comparing the optional with true turns away both false and no value.
    if (runtime->nolvarenNavigation()->lastViewController()->navigationIsSucess() != true) {
        throw RunFailure("records", "the quick action's page did not open");
    }
    // The web view comes from the runtime plugin's container, not from this page, so the picture
    // can still be asked for when no page is found; the view passed is then null.
    const auto shown = shownPage(screens);
    pageShot(waits, screens, *runtime->hybridContainerManager()->hybridContainer()->webView(),
             shown ? shown->view().get() : nullptr, "records-quick-action");
    // Closes the page, so no hybrid page outlives the run.
    screens.back();
    waits.waitForScreen("records");
    popToTabRoot(waits, screens);
    // Leaves the first tab selected, where the steps after this one begin. This step ends only
    // afterwards, so its time includes the way back.
    screens.selectTab(0);
    waits.waitForScreen("records");
    state.output.end(counted(types, "object type", "object types") + "; " + type + ": " +
                     counted(records, "recent record", "recent records") + "; " +
                     counted(actions, "quick action", "quick actions") + ", the first launched");
}

// Types two lifetimes and presses the button. Nothing reads the values back, so the step proves
// that the form can be worked, not that the lifetimes took effect.
void EntryRunner::tourTools() {
    auto& state = *state_;
    auto& waits = *state.waits;
    auto& screens = *state.screens;
    state.output.begin(7, "tools");
    screens.selectTab(tabIndex(screens, "Tools"));
    waits.waitForScreen("tools");
    waits.waitForTarget("tools", "ttl-metadata");
    screens.type("ttl-metadata", "60");
    screens.type("ttl-recorddata", "120");
    screens.tap("\"Update lifetimes\"");
    waits.waitForIdle();
    testsupport::shot(waits, screens, "tools");
    screens.selectTab(0);
    waits.waitForScreen("tools");
    // The figures are written out here and not taken from the fields; they have to change together
    // with the two typed above.
    state.output.end("cache lifetimes set: metadata 60, record data 120");
}

void EntryRunner::tourProfileMenu() {
    auto& state = *state_;
    auto& waits = *state.waits;
    auto& screens = *state.screens;
    state.output.begin(8, "profile");
    // The drawer, then each of its two sheets: Settings and the runtime's console. Closing a sheet closes
    // the menu with it.
    const auto openMenu = [&] {
        // Used for the menu alone and again before each sheet, because closeAll() always leaves
        // the menu closed.
        screens.tap("userProfilePhoto");
        waits.waitForTarget("profile menu", "profileMenu");
        waits.waitForIdle();
    };
    const auto closeAll = [&] {
        screens.back();
        waits.waitFor("profile menu", "the menu and its sheet dismissed, nothing presented, the main queue idle",
                      kStepLimit, [&] {
                          const auto& window = screens.window();
                          // With nothing presented, the topmost presented controller is the root
                          // itself. A menu still closing would get in the way of the next tap on
                          // the profile photo.
                          return window->topPresentedController() == window->rootViewController() &&
                                 platform::dispatch::MainQueue::pendingCount() == 0;
                      });
    };
    const auto openSheet = [&](const std::string& row, const std::string& picture) {
        openMenu();
        screens.tap(row);
        waits.waitFor("profile menu", "the sheet of \"" + row + "\" shown, the main queue idle", kStepLimit,
                      [&] { return screens.showsSheet() && platform::dispatch::MainQueue::pendingCount() == 0; });
        testsupport::shot(waits, screens, picture);
        closeAll();
    };
    openMenu();
    testsupport::shot(waits, screens, "profile-menu");
    closeAll();
    openSheet("profileMenuCell_Settings", "settings");
    openSheet("profileMenuCell_Debug Console", "console");
    // The runtime's developer console, its root and log screens as dumps.
    const auto manager = runningServiceManager();
    if (!manager) throw RunFailure("console", "no service manager");
    try {
        // These dumps are written straight into the tour's dumps folder and not through
        // TourOutput::dump(), so the step does not print them when verbose.
        writeConsoleDumps(manager->bootstrapper()->bootstrapManager()->debugConsoleView(std::nullopt),
                          state.options.runFolder / state.output.folders().dumps);
    } catch (const std::exception& error) {
        // Whatever the console or the file writing throws becomes a RunFailure that names the
        // console, like the tour's other failures.
        throw RunFailure("console", error.what());
    }
    state.output.end("the profile menu, Settings and the runtime console opened and closed; the console's screens in " +
                     state.output.folders().dumps + "/console-root.txt");
}

void EntryRunner::tourOffline() {
    auto& state = *state_;
    auto& waits = *state.waits;
    auto& screens = *state.screens;
    state.output.begin(9, "offline");
    // The server stays stopped after this method returns; the steps up to tourOnline() count on
    // that.
    stopServer();
    waitForConnectivity(waits, screens, "Offline");
    testsupport::shot(waits, screens, "offline-home");
    state.output.end("the server stopped and the connectivity monitor saw it; the home says Offline");
}

// Edits one field of a record while the server is stopped and checks that the page shows the new
// value once saved. What it stores in the state lets tourOnline() look for the same value on the
// server.
void EntryRunner::tourOfflineEdit() {
    auto& state = *state_;
    auto& waits = *state.waits;
    auto& screens = *state.screens;
    state.output.begin(10, "offline edit");
    const auto before = openRecord(waits, screens, "offline edit", "offline-record");
    // A reference into the page on screen, used until the last picture, so the page must not be
    // closed before that.
    auto& view = *shownPage(screens)->webView();
    const auto id = before.value("id", std::string());
    // Read before the edit, because the line reports the old number beside the new one. A record
    // without the field gives "".
    const auto old = before["fields"].value(kEditedField, std::string());
    if (id.empty()) throw RunFailure("offline edit", "the page shows no record");
    // tourOnline() takes an empty `editedRecord` to mean that no record was edited, so it is set
    // only after the id was found not to be empty.
    state.editedRecord = id;
    state.editedName = before.value("name", id);
    state.editedValue = newPhoneNumber();
    editField(waits, view, kEditedField, state.editedValue, "offline edit");
    const auto status = saveRecord(waits, view, "offline edit");
    // `before` holds what the page said when it opened, so the page is read again to see the saved
    // value.
    const auto after = recordPage(waits, view);
    if (after["fields"].value(kEditedField, std::string()) != state.editedValue) {
        throw RunFailure("offline edit", "the page does not show the saved value: " + status);
    }
    // Has to come before the return to the tab's root, which leaves the page that `view` belongs
    // to.
    pageShot(waits, screens, view, shownPage(screens)->view().get(), "offline-record-saved");
    popToTabRoot(waits, screens);
    state.output.end(before.value("name", id) + ": " + counted(before["fields"].size(), "field", "fields") +
                     "; phone " + old + " changed to " + state.editedValue + "; \"" + status + "\"");
}

void EntryRunner::tourDrafts() {
    auto& state = *state_;
    auto& waits = *state.waits;
    auto& screens = *state.screens;
    state.output.begin(11, "drafts");
    popToTabRoot(waits, screens);
    screens.selectTab(tabIndex(screens, "Drafts"));
    waits.waitForScreen("drafts");
    waits.waitForTarget("drafts", "listview-drafts");
    const auto items = draftItems(waits);
    waits.waitForIdle();
    testsupport::shot(waits, screens, "drafts");
    // Emptied first, so the list holds just the drafts shown now. tourOnline() waits for these ids
    // and compares their number with the uploads, so one left over would make it fail.
    state.listedDrafts.clear();
    std::string listed;
    for (const auto& item : items) {
        state.listedDrafts.push_back(item.id);
        // A draft without a target record is listed with "?" in its place.
        listed += (listed.empty() ? "" : ", ") + dastrel::toRawValue(item.operationType) + " of " +
                  item.targetId.value_or("?") + " (" + dastrel::toRawValue(item.state) + ")";
    }
    state.summary.drafts = items.size();
    screens.selectTab(0);
    waits.waitForScreen("drafts");
    state.output.end(std::to_string(items.size()) + (items.size() == 1 ? " draft" : " drafts") +
                     (listed.empty() ? "" : ": " + listed));
}

// Starts the server, waits for the listed drafts to arrive, then checks two things: the number of
// uploads and, when a record was edited, its value on the server. The drafts left and the value on
// the record's page are only reported.
void EntryRunner::tourOnline() {
    auto& state = *state_;
    auto& waits = *state.waits;
    auto& screens = *state.screens;
    state.output.begin(12, "online");
    startServer();
    waitForConnectivity(waits, screens, "Online");
    waitForUploads(waits, state.listedDrafts);
    // The server took each listed draft once (it refuses a second upload of the same draft).
    std::size_t uploaded = 0;
    for (const auto& edit : state.server.recordEdits()) {
        // Edits without a key, or with the key of a draft that was not listed, do not count. With
        // two drafts listed, one edit for each gives 2 and passes; if one is missing, the step
        // fails with "1 of 2 drafts reached the server".
        if (edit.key &&
            std::find(state.listedDrafts.begin(), state.listedDrafts.end(), *edit.key) != state.listedDrafts.end()) {
            ++uploaded;
        }
    }
    // Stored before the comparison, so the summary has the count even when the step fails on it.
    state.summary.uploaded = uploaded;
    if (uploaded != state.listedDrafts.size()) {
        throw RunFailure("online", std::to_string(uploaded) + " of " + std::to_string(state.listedDrafts.size()) +
                                       " drafts reached the server");
    }
    std::string serverValue = "none";
    if (!state.editedRecord.empty()) {
        // A record or field the server does not have reads as "none", which differs from the
        // number typed and so fails the check below.
        serverValue = storedFieldValue(state.server.storedRecord(state.editedRecord), kEditedField).value_or("none");
        if (serverValue != state.editedValue) {
            throw RunFailure("online", "the server's " + state.editedRecord + " has phone " + serverValue);
        }
    }
    screens.selectTab(tabIndex(screens, "Drafts"));
    waits.waitForScreen("online");
    waits.waitForIdle();
    testsupport::shot(waits, screens, "drafts-after-upload");
    const auto left = draftItems(waits).size();
    std::string shown = "no record edited";
    if (!state.editedRecord.empty()) {
        // Opens the record by the name kept from the offline edit, so the page shown is that
        // record's and not just the first one's.
        const auto page = openRecord(waits, screens, "online", "online-record", state.editedName);
        shown = "the record page shows " + page["fields"].value(kEditedField, std::string("nothing"));
    }
    popToTabRoot(waits, screens);
    state.output.end("the server started and the home says Online; " + std::to_string(uploaded) + " of " +
                     std::to_string(state.listedDrafts.size()) + " drafts uploaded once (the server's " +
                     (state.editedRecord.empty() ? std::string("records unchanged")
                                                 : state.editedRecord + " has phone " + serverValue) +
                     "); " + counted(left, "draft", "drafts") + " left; " + shown);
}

void EntryRunner::tourOfflineReboot() {
    auto& state = *state_;
    auto& waits = *state.waits;
    auto& screens = *state.screens;
    state.output.begin(13, "offline reboot");
    stopServer();
    // The step's time is the reboot's.
    state.output.restartClock();
    // `waits` and `screens` were bound before this call and are used after it, so reload() must
    // keep those two objects and not put new ones in their place.
    reload();
    std::string listed;
    try {
        openFirstObjectType(waits, screens, "offline reboot");
        listed = screenTitle(screens) + ": " + counted(listedRows(screens.dump(), kRecordRow), "record", "records");
    } catch (const RunFailure& failure) {
        // An interruption has to end the run. Any other RunFailure while the list opens is a
        // result of this step: the line says "no records" with the reason, and the tour goes on.
        if (failure.isInterruption()) throw;
        listed = "no records: " + std::string(failure.what());
    }
    // Covers the reload and the opening of the list, or the failed try at it, but not the way back
    // to the tab's root.
    state.summary.offlineSeconds = state.output.elapsed();
    popToTabRoot(waits, screens);
    state.output.end("the server stopped; the app booted from the cache and lists " + listed);
}

// Ends the run: it sends the app to the background, waits for its telemetry, writes the log, keeps
// the tour's folders and fills in the rest of the summary. It throws a RunFailure when the folders
// cannot be kept.
EntrySummary EntryRunner::finish() {
    auto& state = *state_;
    state.output.begin(14, "background");
    startServer();
    // Counted before the app enters the background, so that uploads from earlier in the run cannot
    // satisfy the wait. With 5 uploads so far, it takes a sixth.
    const auto before = state.server.uploads().size();
    QVApplication::shared().enterBackground();
    state.waits->waitFor(
        "background telemetry", "a new telemetry upload with no background task running", kTelemetryLimit, [&] {
            return state.server.uploads().size() > before && QVApplication::shared().runningBackgroundTasks().empty();
        });
    // The total of the run, not only the uploads that came after the move to the background.
    state.summary.uploads = state.server.uploads().size();
    state.output.end("did-enter-background; its telemetry reached the server (uploads: " +
                     std::to_string(state.summary.uploads) + ")");
    // Without a running shell the two counts stay as they were, and the run does not fail.
    if (const auto shell = runningShell()) {
        state.summary.services = shell->getCompositionRoot()->serviceProvider()->servicesById().size();
        state.summary.plugins = shell->getCompositionRoot()->plugins().size();
    }
    writeHostLog(state.options.runFolder, state.secrets());
    state.out << "logs: " << (state.options.runFolder / "logs").string() << std::endl;
    // The tour is whole: its pictures and dumps become the run folder's screens/ and dumps/.
    try {
        // Follows the last step and the log, because it removes the folders of the earlier whole
        // tour; a run that fails sooner must still have them.
        keepWholeTour(state.options.runFolder, state.output.folders());
    } catch (const std::exception& error) {
        throw RunFailure("pictures", error.what());
    }
    state.summary.tabs = state.screens->tabTitles().size();
    // Read after the last step, so the count includes the pictures of the whole tour.
    state.summary.screens = state.output.pictures();
    state.summary.missingKeys = platform::foundation::missingLocalizationKeyCount();
    state.summary.missingImages = platform::foundation::missingImageCount();
    state.summary.recordsPerType = state.options.recordsPerType;
    // A peak that cannot be read goes into the summary as 0.
    state.summary.peakRSSKilobytes = peakResidentKilobytes().value_or(0);
    state.out << state.summary.line() << std::endl;
    return state.summary;
}

}  // namespace testsupport
