// A navigation for tests that shows nothing and keeps every call: each destination it was sent, with
// its page reference as JSON and whether it was to replace the current screen, and each application it
// was asked to open (answered with `openResult`, `notOpen` unless a test sets another).
//
// The page reference JSON is {"type", "attributes", "state"}, "state" only when the page reference has
// one; a destination without page reference (a quick action, a mail, the settings) keeps none, and a
// test reads it through `destination`.
//
// Thread safety: plugins call it on the main thread; a test may read it from any thread (every
// operation locks the navigation's own mutex).
#pragma once

#include "Platform/Foundation/JSON.h"
#include "Tessaline/App.h"
#include "Tessaline/Destination.h"
#include "Tessaline/Navigation.h"

#include <mutex>
#include <optional>
#include <vector>

namespace testsupport {

class RecordingNavigation : public tessaline::Navigation {
public:
    struct Visit {
        tessaline::AnyDestination destination;
        std::optional<platform::foundation::JSON> pageReference;
        bool replace = false;
    };

    void go(const tessaline::Destination& to) override;
    void go(const tessaline::Destination& to, bool replace) override;
    tessaline::App::OpenResult open(const tessaline::App& app) override;

    // Every destination sent so far (since the last `clear`), oldest first.
    std::vector<Visit> visits() const;
    // The page references of `visits()` that have one, oldest first.
    std::vector<platform::foundation::JSON> pageReferences() const;
    // Every application asked to be opened, oldest first.
    std::vector<tessaline::App> openedApps() const;
    // What open() answers from now on.
    void setOpenResult(tessaline::App::OpenResult result);
    // Forgets every call.
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Visit> visits_;
    std::vector<tessaline::App> apps_;
    tessaline::App::OpenResult openResult_ = tessaline::App::OpenResult::notOpen;
};

// The page reference of `destination` as JSON, as RecordingNavigation records it; none for a
// destination without page reference.
std::optional<platform::foundation::JSON> pageReferenceJSON(const tessaline::Destination& destination);

}  // namespace testsupport
