// The host's presentations: sheets, alerts and dialogs open when their flag turns true and close when it
// turns false, when the driver closes them or when their owner leaves the tree. One stack of presentations
// per host: a presentation opens only from the top layer (the tree when none is open, else the content of
// the topmost one); any other is refused, its flag set back to false and, for a sheet, its onDismiss run.
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/ElementAccess.h"
#include "Platform/Declarative/Internal/HostCore.h"
#include "Platform/Declarative/Internal/Identity.h"
#include "Platform/Declarative/Internal/TreeText.h"
#include "Platform/Declarative/Modifiers.h"

#include <cstdio>

namespace platform::declarative::internal {

namespace {

using Kind = PresentationInfo::Kind;

constexpr Kind kKinds[] = {Kind::sheet, Kind::alert, Kind::confirmationDialog};

const char* tagOf(Kind kind) {
    switch (kind) {
        case Kind::sheet: return "sheet";
        case Kind::alert: return "alert";
        case Kind::confirmationDialog: return "dialog";
    }
    return "";
}

IdentityPath pathOf(const std::string& key) {
    IdentityPath path;
    size_t start = 0;
    for (size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', start)) {
        path.segments.push_back(key.substr(start, slash - start));
        start = slash + 1;
    }
    path.segments.push_back(key.substr(start));
    return path;
}

size_t declarationCount(const Element& owner, Kind kind) {
    switch (kind) {
        case Kind::sheet: return owner.modifiersOf<Sheet>().size();
        case Kind::alert: return owner.modifiersOf<Alert>().size();
        case Kind::confirmationDialog: return owner.modifiersOf<ConfirmationDialog>().size();
    }
    return 0;
}

// Takes the closures of the owner's declaration that `open` stands for; false when the owner no longer has it.
bool loadDeclaration(const Element& owner, OpenPresentation& open) {
    if (open.index >= declarationCount(owner, open.info.kind)) {
        return false;
    }
    if (open.info.kind == Kind::sheet) {
        const Sheet& sheet = *owner.modifiersOf<Sheet>()[open.index];
        open.isPresented = sheet.isPresented;
        open.onDismiss = sheet.onDismiss;
        open.content = sheet.content;
        return true;
    }
    const bool isAlert = open.info.kind == Kind::alert;
    const AlertContent& content = isAlert ? *owner.modifiersOf<Alert>()[open.index]->content
                                          : *owner.modifiersOf<ConfirmationDialog>()[open.index]->content;
    open.isPresented = content.isPresented;
    open.info.title = content.title;
    open.info.titleVisibility =
        isAlert ? TitleVisibility::visible : owner.modifiersOf<ConfirmationDialog>()[open.index]->titleVisibility;
    open.actions = content.actions;
    open.message = content.message;
    return true;
}

// The detents a sheet's content declares: the first declaration in tree order, components expanded.
const PresentationDetents* firstDetents(const Element& element) {
    if (const auto* detents = element.modifier<PresentationDetents>()) {
        return detents;
    }
    for (const Element& child : element.children()) {
        if (const PresentationDetents* detents = firstDetents(child)) {
            return detents;
        }
    }
    return nullptr;
}

template <class M>
void collectLifecycle(const Element& element, std::vector<std::function<void()>>& into) {
    for (const M* modifier : element.modifiersOf<M>()) {
        into.push_back(modifier->action);
    }
    for (const Element& child : element.children()) {
        collectLifecycle<M>(child, into);
    }
}

void runActions(const std::vector<std::function<void()>>& actions) {
    for (const std::function<void()>& action : actions) {
        if (action) {
            action();
        }
    }
}

}  // namespace

const Element* HostCore::presentationHolder(const std::string& key) const {
    for (const auto& open : presentations_) {
        if (open->key == key) {
            return &open->holder;
        }
    }
    return nullptr;
}

bool HostCore::requestClose(const std::string& key) {
    for (const auto& open : presentations_) {
        if (open->key == key) {
            open->closeRequested = true;
            if (open->isPresented.get()) {
                open->isPresented.set(false);
            }
            if (!isDirty()) {
                markDirty(*open->boundary);  // a flag that ignores writes still needs a pass to close it
            }
            return true;
        }
    }
    return false;
}

void HostCore::buildPresentation(Boundary& boundary, KeyPath& key, Pass& pass) {
    OpenPresentation* open = nullptr;
    for (const auto& candidate : presentations_) {
        if (candidate->key == boundary.key) {
            open = candidate.get();
        }
    }
    if (open == nullptr) {
        return;
    }
    ++boundary.bodyCount;
    std::vector<Element> children;
    if (open->info.kind == Kind::sheet) {
        children.push_back(open->content ? open->content() : Element());
    } else {
        children = open->actions ? open->actions() : std::vector<Element>{};
        open->info.message = open->message ? std::optional<std::string>(treeText(open->message())) : std::nullopt;
    }
    ElementAccess::children(open->holder) = std::move(children);
    expandChildren(open->holder, key, boundary.context, pass);
    if (open->info.kind == Kind::sheet) {
        const PresentationDetents* detents = firstDetents(open->holder);
        open->info.detents = detents != nullptr ? detents->detents : std::vector<Detent>{};
    }
}

void HostCore::reconcilePresentations(Pass& pass) {
    std::vector<std::function<void()>> after;
    for (size_t index = 0; index < presentations_.size(); ++index) {
        if (!refreshPresentation(*presentations_[index], pass)) {
            closePresentation(index, after);
            break;
        }
    }
    for (const Tracked* record : pass.presenters) {
        if (!record->erased) {
            openPresentations(record->key, *record->element, after);
        }
    }
    runActions(after);
}

// Whether `open` stays open; when its owner was rebuilt in this pass, it takes the new closures and its
// content is rebuilt in the next pass.
bool HostCore::refreshPresentation(OpenPresentation& open, const Pass& pass) {
    const Tracked* owner = tracked_.find(open.ownerKey);
    if (open.closeRequested || owner == nullptr) {
        return false;
    }
    if (owner->seenInPass == pass.number) {
        if (!loadDeclaration(*owner->element, open)) {
            return false;
        }
        if (open.isPresented.get()) {
            markDirty(*open.boundary);
        }
    }
    return open.isPresented.get();
}

void HostCore::openPresentations(const std::string& ownerKey, const Element& owner,
                                 std::vector<std::function<void()>>& after) {
    for (Kind kind : kKinds) {
        for (size_t index = 0; index < declarationCount(owner, kind); ++index) {
            const std::string key = ownerKey + '/' + tagOf(kind) + '@' + std::to_string(index);
            if (presentationHolder(key) != nullptr) {
                continue;
            }
            auto open = std::make_unique<OpenPresentation>();
            open->info.kind = kind;
            open->index = index;
            loadDeclaration(owner, *open);
            if (!open->isPresented.get()) {
                continue;
            }
            if (!isInTopLayer(ownerKey)) {
                std::fprintf(stderr, "declarative: %s refused: another presentation is open\n", key.c_str());
                open->isPresented.set(false);
                if (kind == Kind::sheet && open->onDismiss) {
                    after.push_back(open->onDismiss);
                }
                continue;
            }
            open->ownerKey = ownerKey;
            open->key = key;
            open->info.owner = pathOf(ownerKey);
            open->info.root = pathOf(key);
            open->holder = ElementAccess::make(ElementKind::group, std::monostate{});
            open->boundary = std::make_shared<Boundary>(*this, Boundary::Kind::presentation, key);
            open->boundary->element = &open->holder;
            open->boundary->context = ExpansionContext{presentedEnvironment(key), nullptr};
            Boundary& boundary = *open->boundary;
            presentations_.push_back(std::move(open));
            markDirty(boundary);
        }
    }
}

// The host's environment for the content of the presentation `key`, whose dismiss closes that presentation
// as a close from the driver does (the flag goes back to false, a sheet's onDismiss runs once).
std::shared_ptr<const Environment> HostCore::presentedEnvironment(const std::string& key) {
    auto presented = std::make_shared<Environment>(environment);
    presented->dismiss = [weak = weak_from_this(), key] {
        if (auto core = weak.lock()) {
            core->requestClose(key);
        }
    };
    return presented;
}

bool HostCore::isInTopLayer(const std::string& ownerKey) const {
    if (presentations_.empty()) {
        return true;
    }
    const std::string& top = presentations_.back()->key;
    return ownerKey.size() > top.size() && ownerKey.compare(0, top.size(), top) == 0 && ownerKey[top.size()] == '/';
}

// Closes the presentation at `index` and every one above it (their owners are inside it), topmost first:
// their content disappears, the flag goes back to false, and a sheet's onDismiss is queued on `after`.
void HostCore::closePresentation(size_t index, std::vector<std::function<void()>>& after) {
    while (presentations_.size() > index) {
        std::unique_ptr<OpenPresentation> open = std::move(presentations_.back());
        presentations_.pop_back();
        open->boundary->mounted = false;
        // Its content leaves: nothing of it is seen in a pass after this one.
        Pass closing;
        closing.number = ~uint64_t(0);
        std::vector<Departure> departures;
        for (const Element& child : open->holder.children()) {
            collectDepartures(child, closing, DepartureMode{}, departures);
        }
        depart(departures, closing);
        if (visible_) {
            runActions(closing.disappearActions);
        }
        if (open->isPresented.get()) {
            open->isPresented.set(false);
        }
        if (open->info.kind == Kind::sheet && open->onDismiss) {
            after.push_back(open->onDismiss);
        }
    }
}

// When the host goes away: each open sheet's onDismiss still runs once (its content's onDisappear already ran).
void HostCore::closeAllPresentations() {
    std::vector<std::function<void()>> after;
    while (!presentations_.empty()) {
        std::unique_ptr<OpenPresentation> open = std::move(presentations_.back());
        presentations_.pop_back();
        open->boundary->mounted = false;
        if (open->isPresented.get()) {
            open->isPresented.set(false);
        }
        if (open->info.kind == Kind::sheet && open->onDismiss) {
            after.push_back(open->onDismiss);
        }
    }
    runActions(after);
}

void HostCore::collectPresentationActions(bool appear, std::vector<std::function<void()>>& into) const {
    for (const auto& open : presentations_) {
        if (appear) {
            collectLifecycle<OnAppear>(open->holder, into);
        } else {
            collectLifecycle<OnDisappear>(open->holder, into);
        }
    }
}

}  // namespace platform::declarative::internal

namespace platform::declarative {

std::vector<PresentationInfo> Host::presentations() const {
    std::vector<PresentationInfo> infos;
    for (const auto& open : internal::HostAccess::core(*this).presentations()) {
        infos.push_back(open->info);
    }
    return infos;
}

}  // namespace platform::declarative
