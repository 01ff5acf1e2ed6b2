// The host's state behind Host: the expanded tree, the records of tracked identities (components, buttons
// drawn by a custom style, lazy containers, elements with lifecycle modifiers), the dirty list and the
// render passes. Elements that declare presentations, remote images and representables are tracked too; the
// open presentations (HostPresentations.cpp), the loads of remote images (HostRemoteImages.cpp) and the rows
// of lazy containers (HostWindows.cpp) hang off the core.
//
// Records are found by their identity key's hash (TrackedTable.h); the elements of the tree name their
// record by slot, so a pass finds what left the tree by walking the content it replaced, without computing
// a key. A rebuild moves the old content aside until its departures are known: a component skipped by the
// equality rule (Host.h, rule 3) takes its previous subtree from there.
//
// Thread safety: main thread only.
#pragma once

#include "Platform/Declarative/AnyValue.h"
#include "Platform/Declarative/ButtonStyle.h"
#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Environment.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Declarative/Internal/Identity.h"
#include "Platform/Declarative/Internal/LazyRows.h"
#include "Platform/Declarative/Internal/ScreenState.h"
#include "Platform/Declarative/Internal/TrackedTable.h"
#include "Platform/Declarative/ModifierValues.h"
#include "Platform/Declarative/PresentationValues.h"
#include "Platform/Declarative/State.h"
#include "Platform/UI/ImageLoader.h"
#include "Platform/Reactive/AnyCancellable.h"
#include "Platform/Reactive/ObservableObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform::declarative {
class Component;
}

namespace platform::declarative::internal {

class HostCore;

// What the content of a place is built with: the environment and the custom button style in force.
struct ExpansionContext {
    std::shared_ptr<const Environment> environment;
    std::shared_ptr<const ButtonStyle> buttonStyle;
};

// A lazy container's declared rows and how it cuts them (HostWindows.cpp).
struct WindowState {
    // The container's children as its owner's body declared them; the built ones are cut from these.
    std::vector<Element> declared;
    // A list or form (sections count as their parts), else a lazy stack.
    bool inList = true;
    ui::Axis axis = ui::Axis::vertical;
    // The declared rows are new since the last build (an owner's rebuild), not only scrolled.
    bool dataChanged = true;
    // The rows made on demand by the last build, for the next one of the same declared rows.
    MadeRows made;
    // The mean length of the rows the last build built (HostWindows.cpp); 0 before the first build.
    double rowLength = 0;
};

// A place the host rebuilds on its own: the root, a component, a button drawn by a custom style, an open
// presentation, or a lazy container (when it scrolls).
class Boundary : public std::enable_shared_from_this<Boundary> {
public:
    enum class Kind : uint8_t { root, component, styledButton, presentation, window };
    struct Observation {
        std::shared_ptr<reactive::ObservableObject> object;
        reactive::AnyCancellable subscription;
    };

    Boundary(HostCore& core, Kind kind, std::string key) : core(core), kind(kind), key(std::move(key)) {}
    Boundary(const Boundary&) = delete;
    Boundary& operator=(const Boundary&) = delete;

    // Marks this place dirty (BuildContext's state cells and observations call it).
    void markDirty();
    // During a build: observe `object` (kept alive; rebuilt after each of its will-changes).
    void observe(std::shared_ptr<reactive::ObservableObject> object);

    HostCore& core;
    const Kind kind;
    const std::string key;
    Element* element = nullptr;
    ExpansionContext context;
    bool mounted = true;
    bool dirty = false;
    uint64_t builtInPass = 0;
    int bodyCount = 0;
    std::map<std::string, std::shared_ptr<StateCell>, std::less<>> slots;
    std::map<const reactive::ObservableObject*, Observation> observations;
    std::map<const reactive::ObservableObject*, Observation> nextObservations;
    // A component: the value its latest body was built from, compared with the next one (Host.h, rule 3).
    std::shared_ptr<const Component> builtFrom;
    // A styled button: its declared label and whether the user holds it.
    Element label;
    bool isPressed = false;
    // A lazy container's rows.
    std::unique_ptr<WindowState> window;
};

// An open sheet, alert or dialog. `holder` is its root element (a group, at `key`): a sheet's child is its
// content, an alert's or dialog's children are its actions. The closures are those of the owner's latest build.
struct OpenPresentation {
    PresentationInfo info;
    std::string ownerKey, key;
    size_t index = 0;
    Element holder;
    std::shared_ptr<Boundary> boundary;
    Binding<bool> isPresented = Binding<bool>::constant(false);
    std::function<void()> onDismiss;
    std::function<Element()> content;
    std::function<std::vector<Element>()> actions;
    std::function<Element()> message;
    bool closeRequested = false;
};

// One load of an image, shared by the remote images of one URL with one loader and one cookie choice
// (HostRemoteImages.cpp): its phase, its image once loaded, and the records that wait for it, each by its
// slot and the generation of its load.
struct SharedImageLoad {
    std::string url;
    std::shared_ptr<ui::ImageLoader> loader;
    bool sendsStoredCookies = false;
    ui::ImageLoadToken token = 0;
    RemoteImageSpec::Phase phase = RemoteImageSpec::Phase::loading;
    std::optional<ui::Image> image;
    std::vector<std::pair<uint32_t, uint64_t>> waiters;
};

// A remote image's load, kept with its identity's record; `generation` tells a stale completion apart.
struct RemoteImageLoad {
    std::string url;
    uint64_t generation = 0;
    std::shared_ptr<SharedImageLoad> shared;
};

// One tracked identity.
struct Tracked {
    std::string key;
    uint64_t hash = 0;
    uint32_t slot = 0;
    Element* element = nullptr;
    std::shared_ptr<Boundary> boundary;
    std::vector<AnyValue> onChangeValues;
    uint64_t seenInPass = 0;
    std::unique_ptr<RemoteImageLoad> remoteImage;
    bool representable = false;
    bool erased = false;
};

class HostCore : public std::enable_shared_from_this<HostCore> {
public:
    HostCore(Element root, Environment environment);
    HostCore(const HostCore&) = delete;
    HostCore& operator=(const HostCore&) = delete;

    void render();
    bool isDirty() const;
    void setRoot(Element root);
    void environmentChanged();
    void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    std::function<void()> renderObserver;
    // onDisappear for everything mounted (when visible), then every record is dropped.
    void unmountAll();

    const Element& tree() const { return tree_; }
    // The key of the root element; empty before the first render.
    const std::string& rootKey() const { return rootKey_; }
    bool hasRendered() const { return root_->builtInPass > 0; }
    int bodyCount(const std::string& key) const;
    // Presses or releases a button drawn by a custom style (others have no pressed look); marks it dirty.
    void setPressed(const std::string& key, bool pressed);
    // Whether the tree holds a representable (HostingView places their views).
    bool holdsRepresentables() const { return representables_ > 0; }

    void markDirty(Boundary& boundary);
    const std::optional<AnimationSpec>& lastAnimation() const { return lastAnimation_; }

    // Open presentations, outermost first.
    const std::vector<std::unique_ptr<OpenPresentation>>& presentations() const { return presentations_; }
    // The root element of the open presentation at `key`, or null.
    const Element* presentationHolder(const std::string& key) const;
    // Closes the presentation at `key` in the next render (its flag set false, then onDismiss); false when
    // none is open there.
    bool requestClose(const std::string& key);

    Environment environment;

    // Navigation stacks, disclosure groups and measured sizes (HostScreens.cpp). Each marks the place
    // that holds the element dirty; the caller renders.
    // Pushes `screen` onto the stack at `stackKey`; the screen it covers gets onDisappear now.
    void push(const std::string& stackKey, Element screen);
    // Pops the top screen; false when only the root is left.
    bool pop(const std::string& stackKey);
    // Pops the pushed screen at child `index` of the stack and those above it; nothing when it is gone.
    void popTo(const std::string& stackKey, size_t index);
    void setExpanded(const std::string& key, bool expanded);
    void setMeasuredSize(const std::string& key, ui::Size size);
    // The driver's measured size of the element at `key`, else its fixed frame, else zero.
    ui::Size measuredSize(const std::string& key, const Element& element) const;

    // Lazy containers (HostWindows.cpp). Whether the element at `key` is a lazy container that cuts its rows.
    bool isWindow(const std::string& key) const;
    // Scrolls the lazy container at `key` to `offset` points along its axis (clamped to its rows); marks it
    // dirty when that moves it. False when there is no lazy container there.
    bool setScrollOffset(const std::string& key, double offset);
    double scrollOffset(const std::string& key) const { return screens_.scrollOffset(key); }
    // The length of one window of the container at `key` and its largest offset, in points; none when it
    // is no lazy container.
    std::optional<std::pair<double, double>> scrollRange(const std::string& key) const;

private:
    struct Pass {
        uint64_t number = 0;
        std::vector<Tracked*> arrived;
        std::vector<Tracked*> persisting;
        std::vector<std::function<void()>> disappearActions;
        // Tracked elements of this pass that declare presentations.
        std::vector<Tracked*> presenters;
    };
    // How a walk of replaced content treats the records it finds: as gone, or (`parks`) as scrolled out of
    // the lazy container at `windowKey` with the row at `rowKey` (its key without a component's type name),
    // whose state is kept.
    struct DepartureMode {
        bool parks = false;
        std::string windowKey;
        std::string rowKey;
    };
    // A record whose element left the tree, with the element's onDisappear actions.
    struct Departure {
        Tracked* record = nullptr;
        std::vector<std::function<void()>> onDisappear;
        DepartureMode mode;
    };
    // The state of an identity that scrolled out of a lazy container with its row, until the row comes back
    // or leaves the container's rows.
    struct Parked {
        std::shared_ptr<Boundary> boundary;
        std::string windowKey;
        std::string rowKey;
    };

    // What the passes replaced that may own much: the inputs of a lazy container's old rows and the rows it
    // declared before (for a long list, through them, its old records).
    struct Replaced {
        std::vector<AnyValue> inputs;
        std::vector<std::vector<Element>> declared;
    };

    void runPass();
    // Lets go of what the render replaced in a later turn of the main queue, after the render shows.
    void releaseReplaced();
    void rebuild(Boundary& boundary, Pass& pass);
    void build(Boundary& boundary, Pass& pass);
    void build(Boundary& boundary, KeyPath& key, Pass& pass);
    void expand(Element& element, KeyPath& key, const ExpansionContext& inherited, Pass& pass,
                const Element* parent);
    void expandChildren(Element& element, KeyPath& key, const ExpansionContext& context, Pass& pass);
    std::shared_ptr<Boundary> boundaryFor(Tracked& record, Boundary::Kind kind);
    // Whether the component `element` may keep the subtree `boundary` built last (Host.h, rule 3).
    static bool canKeep(const Boundary& boundary, const Element& element, const ExpansionContext& context);
    void collectDepartures(const Element& old, const Pass& pass, const DepartureMode& mode,
                           std::vector<Departure>& into);
    void depart(std::vector<Departure>& departures, Pass& pass);
    void finishPass(Pass& pass);
    void postRender();
    void reportLoop();
    // HostScreens.cpp: children the host decides (pushed screens, collapsed content, a reader's content),
    // the tracking of their elements, and what a pass ends with for them.
    void prepareChildren(Element& element, const std::string& key, const ExpansionContext& context);
    void trackScreenElement(const Element& element, const std::string& key);
    // A stack's screens; each pushed one gets a dismiss that pops it.
    void expandStack(Element& element, KeyPath& key, const ExpansionContext& context, Pass& pass);
    void markOwnerDirty(const std::string& key);
    // Ends a pass for revealed screens (onAppear) and arrivals with tasks (started), when visible.
    void finishScreens(const Pass& pass);
    void deliverPreferences();

    // Presentations (HostPresentations.cpp).
    void buildPresentation(Boundary& boundary, KeyPath& key, Pass& pass);
    void reconcilePresentations(Pass& pass);
    void openPresentations(const std::string& ownerKey, const Element& owner, std::vector<std::function<void()>>& after);
    bool refreshPresentation(OpenPresentation& open, const Pass& pass);
    void closePresentation(size_t index, std::vector<std::function<void()>>& after);
    void closeAllPresentations();
    bool isInTopLayer(const std::string& ownerKey) const;
    std::shared_ptr<const Environment> presentedEnvironment(const std::string& key);
    void collectPresentationActions(bool appear, std::vector<std::function<void()>>& into) const;

    // Remote images (HostRemoteImages.cpp).
    using ImageLoadKey = std::tuple<const ui::ImageLoader*, std::string, bool>;
    static bool isRemoteImage(const Element& element);
    void mountRemoteImage(Tracked& record, const ExpansionContext& context);
    // The load the image of `url` joins: the one running or done for it, else a new one, started.
    std::shared_ptr<SharedImageLoad> imageLoad(const std::string& url, const ui::RemoteImageOptions& options,
                                               const ExpansionContext& context, uint32_t slot, uint64_t generation);
    void imageLoadDone(const std::weak_ptr<SharedImageLoad>& weak, std::optional<ui::Image> image);
    void cancelRemoteImage(Tracked& record);

    // Lazy containers (HostWindows.cpp).
    // Whether `element` cuts its rows: a list or form, or a lazy stack that is `parent`'s scroll content
    // along its axis, in a host with a viewport.
    static bool cutsRows(const Element& element, const Element* parent, const ExpansionContext& context);
    void buildWindow(Boundary& boundary, KeyPath& key, Pass& pass);
    // The declared rows of `state` cut to `range` (all of them when it builds every row).
    std::vector<Element> cutRows(WindowState& state, const RowWindow& range, uint32_t& firstChildIndex);
    // The departures among a persisting lazy container's old children: rows that scrolled out keep their
    // identities' state (parked) while the container still declares them.
    void collectWindowDepartures(const std::vector<Element>& old, uint32_t oldFirstIndex, const Tracked& record,
                                 const Pass& pass, std::vector<Departure>& into);
    // The keys of the rows (not their containers) among `container`'s children, without a component's
    // type name when `bare`.
    void collectRowKeys(const Element& container, KeyPath& key, bool inList, bool bare,
                        std::unordered_set<std::string>& into) const;
    // The keys, without type names, of every row `state` declares under `windowKey`.
    static std::unordered_set<std::string> declaredRowKeys(const WindowState& state, const std::string& windowKey);
    void park(const Departure& departure);
    // An arrival: its identity's parked state, if any, comes back into its record.
    void unpark(Tracked& record);
    // Drops the parked state of the window at `windowKey`: all of it, or that of rows no longer declared.
    void dropParked(const std::string& windowKey, const std::unordered_set<std::string>* declared);

    std::shared_ptr<Boundary> root_;
    Element declaredRoot_;
    Element tree_;
    std::string rootKey_;
    TrackedTable<Tracked> tracked_;
    std::vector<std::shared_ptr<Boundary>> dirty_;
    Replaced replaced_;
    std::unordered_map<std::string, Parked> parked_;
    uint64_t passNumber_ = 0;
    size_t representables_ = 0;
    bool rendering_ = false;
    bool renderPosted_ = false;
    bool visible_ = true;
    bool loopReported_ = false;
    std::optional<AnimationSpec> pendingAnimation_, lastAnimation_;
    ScreenState screens_;
    // Stacks whose pop revealed a screen, with the pass that was last when they popped: the screen gets
    // onAppear at the end of the next pass.
    std::vector<std::pair<std::string, uint64_t>> revealed_;
    std::vector<std::unique_ptr<OpenPresentation>> presentations_;
    uint64_t remoteGeneration_ = 0;
    // The image loads of the present remote images, each while some record holds it.
    std::map<ImageLoadKey, std::weak_ptr<SharedImageLoad>> imageLoads_;
};

// Driver and dump access to a host's core.
struct HostAccess {
    static HostCore& core(const Host& host) { return *host.core_; }
};

}  // namespace platform::declarative::internal
