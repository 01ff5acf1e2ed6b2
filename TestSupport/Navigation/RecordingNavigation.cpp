/*
 * Records what a test's code asks of a navigation and hands the records back later. Every go ends
 * in the two-argument overload, which turns the destination into a visit and appends it; open does
 * the same for applications and returns the answer set beforehand. One mutex guards both lists and
 * that answer, and readers get copies, so a result does not change when more calls arrive.
 */
#include "TestSupport/Navigation/RecordingNavigation.h"

#include "Tessaline/PageReferenceRepresentable.h"

namespace testsupport {

std::optional<platform::foundation::JSON> pageReferenceJSON(const tessaline::Destination& destination) {
    const auto* representable = dynamic_cast<const tessaline::PageReferenceRepresentable*>(&destination);
    if (!representable) return std::nullopt;
    const auto& reference = representable->pageReference();
    platform::foundation::JSON json = {{"type", reference.type()}, {"attributes", reference.attributes()}};
    if (reference.state()) json["state"] = *reference.state();
    return json;
}

// Dispatches virtually, so a subclass that overrides only the two-argument overload receives these
// calls too.
void RecordingNavigation::go(const tessaline::Destination& to) { go(to, false); }

void RecordingNavigation::go(const tessaline::Destination& to, bool replace) {
    // Built before the lock is taken, so the mutex is held only for the append.
    Visit visit{to, pageReferenceJSON(to), replace};
    std::lock_guard lock(mutex_);
    visits_.push_back(std::move(visit));
}

tessaline::App::OpenResult RecordingNavigation::open(const tessaline::App& app) {
    std::lock_guard lock(mutex_);
    apps_.push_back(app);
    return openResult_;
}

std::vector<RecordingNavigation::Visit> RecordingNavigation::visits() const {
    std::lock_guard lock(mutex_);
    return visits_;
}

std::vector<platform::foundation::JSON> RecordingNavigation::pageReferences() const {
    std::lock_guard lock(mutex_);
    std::vector<platform::foundation::JSON> references;
    for (const auto& visit : visits_) {
        // Skipped visits leave no gap, so an index here need not match the one in visits().
        if (visit.pageReference) references.push_back(*visit.pageReference);
    }
    return references;
}

std::vector<tessaline::App> RecordingNavigation::openedApps() const {
    std::lock_guard lock(mutex_);
    return apps_;
}

void RecordingNavigation::setOpenResult(tessaline::App::OpenResult result) {
    std::lock_guard lock(mutex_);
    openResult_ = result;
}

void RecordingNavigation::clear() {
    std::lock_guard lock(mutex_);
    visits_.clear();
    apps_.clear();
}

}  // namespace testsupport
