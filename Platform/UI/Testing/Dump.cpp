/*
 * Turns a window into indented text, two spaces for a level of nesting. dump() hands the window to
 * a Dumper, whose node() writes a plain view and walks down its subviews, while heading() takes
 * over at a controller's root view, names the controller and nests whatever it presents beneath
 * it. The free functions build the pieces of a line; the optional ones bring their own leading
 * space or are empty, so they can be joined without separators. Lines gather in the Dumper's one
 * list in the order they are visited, so the order of calls is the order of the output.
 */
#include "Platform/UI/Testing/Dump.h"

#include "Platform/UI/AccessibilityElement.h"
#include "Platform/UI/ActivityIndicatorView.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/ShapeLayer.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Internal/Format.h"
#include "Platform/UI/Internal/ViewAccess.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/RefreshControl.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"

#include "Platform/UI/AlertController.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/PresentationController.h"
#include "Platform/UI/Switch.h"
#include "Platform/UI/TabBarController.h"
#include "Platform/UI/TextView.h"

#include <algorithm>
#include <sstream>

namespace platform::ui::testing {

using internal::formatNumber;

namespace {

std::string sizeText(Size size) { return formatNumber(size.width) + "x" + formatNumber(size.height); }

// Compares the origin as well as the size, so a view as large as its superview but shifted, or one
// whose superview has a different bounds origin, does not count. A view without a superview never
// fills it.
bool fillsSuperview(const View& view) {
    auto superview = view.superview();
    return superview && view.frame() == superview->bounds();
}

// Prefers the system colour's name and falls back to the hex form. Text runs alone use this;
// backgrounds, tints, shadows and shapes print hex even for a system colour.
std::string colorText(const Color& color) {
    auto name = color.systemName();
    return name ? systemColorName(*name) : color.hexString();
}

// Each run in quotes with the colour and font it sets ("\"a\" blue + \"b\" #000000 17 bold").
std::string attributedText(const AttributedString& text) {
    std::string line;
    for (const auto& run : text.runs()) {
        // The first run gets a plain space and later ones a plus sign, so the result can be
        // appended directly to a view's name, and a text without runs adds nothing.
        line += (line.empty() ? " " : " + ") + internal::quoted(run.text);
        if (run.attributes.foreground) line += " " + colorText(*run.attributes.foreground);
        if (const auto& font = run.attributes.font) {
            line += " " + formatNumber(font->pointSize());
            // Regular weight goes unsaid: a 17 point regular font prints as "17", a bold one as
            // "17 bold".
            if (font->weight() != FontWeight::regular) line += std::string(" ") + fontWeightName(font->weight());
        }
    }
    return line;
}

std::string segments(const SegmentedControl& control) {
    std::string line;
    for (const auto& item : control.items()) line += " " + internal::quoted(item);
    const int selected = control.selectedSegmentIndex();
    // The check must come before the lookup, since noSegment is no index into items().
    if (selected != SegmentedControl::noSegment) line += " selected " + internal::quoted(control.items()[selected]);
    return line;
}

const char* tableStyleName(TableStyle style) {
    switch (style) {
        case TableStyle::plain: return "plain";
        case TableStyle::grouped: return "grouped";
        case TableStyle::insetGrouped: return "insetGrouped";
    }
    return "";
}

// The first matching type decides, so the order of the casts matters for a class that derives from
// another one tested here. Any text returned starts with a space; an empty result means the view
// has nothing to show.
std::string displayedText(const View& view) {
    if (const auto* label = dynamic_cast<const Label*>(&view)) {
        // Attributed text wins over plain text when a label has both.
        if (auto attributed = label->attributedText()) return attributedText(*attributed);
        return label->text() ? " " + internal::quoted(*label->text()) : "";
    }
    if (const auto* control = dynamic_cast<const SegmentedControl*>(&view)) return segments(*control);
    if (const auto* table = dynamic_cast<const TableView*>(&view)) return std::string(" ") + tableStyleName(table->style());
    if (const auto* toggle = dynamic_cast<const Switch*>(&view)) return toggle->isOn() ? " on" : " off";
    if (const auto* textView = dynamic_cast<const TextView*>(&view)) return " " + internal::quoted(textView->text());
    if (const auto* imageView = dynamic_cast<const ImageView*>(&view)) {
        auto image = imageView->image();
        // An image without a name leaves no trace in the line.
        return image && !image->name().empty() ? " image " + image->name() : "";
    }
    if (const auto* button = dynamic_cast<const Button*>(&view)) {
        // Asks for the normal state's title whatever state the button is in, so highlighting a
        // button does not change its text in the dump.
        auto title = button->title(ControlState::normal);
        return title ? " " + internal::quoted(*title) : "";
    }
    return "";
}

std::string controllerTitle(const ViewController& controller) {
    auto title = controller.displayedTitle();
    return controller.debugName() + (title ? " " + internal::quoted(*title) : "");
}

const char* systemItemName(SystemItem item) {
    switch (item) {
        case SystemItem::close: return "close";
        case SystemItem::done: return "done";
        case SystemItem::cancel: return "cancel";
        case SystemItem::add: return "add";
    }
    return "";
}

std::string itemLine(const char* side, const BarButtonItem& item) {
    std::string line = std::string(side) + ": BarButtonItem";
    if (!item.accessibilityIdentifier.empty()) line += " [" + item.accessibilityIdentifier + "]";
    if (item.title) line += " " + internal::quoted(*item.title);
    if (item.systemItem) line += std::string(" system ") + systemItemName(*item.systemItem);
    // The image is named only when there is no title to tell the item by.
    if (!item.title && item.image) line += " image " + item.image->name();
    if (item.style == BarButtonStyle::done) line += " done";
    if (!item.isEnabled) line += " disabled";
    if (item.tintColor) line += " tint " + item.tintColor->hexString();
    return line;
}

// Gestures, layers and accessibility.

std::string rectText(Rect rect) {
    return "@" + formatNumber(rect.origin.x) + "," + formatNumber(rect.origin.y) + " " + sizeText(rect.size);
}

std::string pathText(const std::optional<Path>& path) { return path ? " path " + rectText(path->bounds()) : ""; }

// "tap", "pan", "longPress", "swipe left" (each direction it takes).
std::string gestureKind(const GestureRecognizer& recognizer) {
    if (dynamic_cast<const TapGestureRecognizer*>(&recognizer)) return "tap";
    if (dynamic_cast<const PanGestureRecognizer*>(&recognizer)) return "pan";
    if (dynamic_cast<const LongPressGestureRecognizer*>(&recognizer)) return "longPress";
    const auto* swipe = dynamic_cast<const SwipeGestureRecognizer*>(&recognizer);
    // A recogniser of a kind not listed here goes by its debug name, so it still shows up in the
    // dump.
    if (!swipe) return recognizer.debugName();
    std::string kind = "swipe";
    // The order of this table fixes the order of the output: a swipe that takes left and right
    // prints "swipe right left", however its bits were combined.
    const std::pair<uint8_t, const char*> directions[] = {{SwipeGestureRecognizer::right, " right"},
                                                          {SwipeGestureRecognizer::left, " left"},
                                                          {SwipeGestureRecognizer::up, " up"},
                                                          {SwipeGestureRecognizer::down, " down"}};
    for (const auto& [bit, name] : directions) {
        if (swipe->direction & bit) kind += name;
    }
    return kind;
}

// " gestures(tap backgroundViewTapped, pan onPan disabled)"
std::string gesturesText(const View& view) {
    std::string text;
    for (const auto& recognizer : view.gestureRecognizers()) {
        // An empty text means no recogniser has been written yet, so it doubles as the test for
        // opening the bracket; the return closes it only if it was opened.
        text += text.empty() ? " gestures(" : ", ";
        text += gestureKind(*recognizer);
        for (const auto& name : recognizer->actionNames()) text += name.empty() ? "" : " " + name;
        if (!recognizer->isEnabled()) text += " disabled";
    }
    return text.empty() ? text : text + ")";
}

// Traits are bits and several may be set: button and image together give " button image". A trait
// missing from the table is not shown.
std::string traitsText(AccessibilityTraits traits) {
    std::string text;
    const std::pair<AccessibilityTraits, const char*> names[] = {{AccessibilityTraits::button, " button"},
                                                                 {AccessibilityTraits::image, " image"},
                                                                 {AccessibilityTraits::staticText, " text"},
                                                                 {AccessibilityTraits::header, " header"}};
    for (const auto& [trait, name] : names) {
        if (uint64_t(traits) & uint64_t(trait)) text += name;
    }
    return text;
}

// " a11y button \"Close menu\"" for a view offered as one element.
std::string accessibilityText(const AccessibilityProperties& properties) {
    // The label and traits of a view that is not an element are left out, even when they are set.
    if (!properties.isElement) return "";
    return " a11y" + traitsText(properties.traits) + (properties.label ? " " + internal::quoted(*properties.label) : "");
}

// " shadow #000000 0.1 0,2 r6 mask path @0,0 390x844"
std::string layerText(const Layer& layer) {
    std::string text;
    // A shadow colour alone prints nothing; the opacity must also be above zero.
    if (layer.shadowColor() && layer.shadowOpacity() > 0) {
        text += " shadow " + layer.shadowColor()->hexString() + " " + formatNumber(layer.shadowOpacity()) + " " +
                formatNumber(layer.shadowOffset().width) + "," + formatNumber(layer.shadowOffset().height) + " r" +
                formatNumber(layer.shadowRadius());
    }
    if (auto mask = layer.mask()) {
        const auto* shape = dynamic_cast<const ShapeLayer*>(mask.get());
        // A mask that is no shape layer still prints " mask", without a path.
        text += " mask" + (shape ? pathText(shape->path) : "");
    }
    return text;
}

std::string shapeLayerLine(const ShapeLayer& shape) {
    std::string line = "ShapeLayer" + pathText(shape.path);
    if (shape.fillColor) line += " fill " + shape.fillColor->hexString();
    // The line width belongs to the stroke and is printed only with a stroke colour. A square
    // outline might read "ShapeLayer path @0,0 20x20 stroke #000000 2".
    if (shape.strokeColor) line += " stroke " + shape.strokeColor->hexString() + " " + formatNumber(shape.lineWidth);
    return line;
}

std::string elementLine(const AccessibilityElement& element) {
    const auto& properties = element.properties;
    std::string line = "AccessibilityElement";
    if (properties.identifier) line += " [" + *properties.identifier + "]";
    line += traitsText(properties.traits) + (properties.label ? " " + internal::quoted(*properties.label) : "");
    if (element.frame != Rect{}) line += " " + rectText(element.frame);
    // The word is fixed because drawnParts(), the one caller, passes nothing but the focused
    // element. Another caller would need to pass the focus in.
    return line + " focused";
}

// Everything that follows a view's name on its line, for plain views and controller root views
// alike. The order is fixed, so a change here shifts the text of every dump that is compared as a
// string.
std::string viewAttributes(const View& view) {
    std::string text;
    if (const auto& identifier = view.accessibility().identifier) text += " [" + *identifier + "]";
    text += displayedText(view);
    const Rect frame = view.frame();
    const bool isRow = dynamic_cast<const TableViewCell*>(&view);  // a row's place is its order in the table
    // The frame is written only when it says something: an empty one, one that fills the superview
    // and a row's are dropped. A label at 16,8 that is 100 wide and 44 high gets " @16,8 100x44".
    if (frame != Rect{} && !fillsSuperview(view) && !isRow) {
        text += " @" + formatNumber(frame.origin.x) + "," + formatNumber(frame.origin.y) + " " + sizeText(frame.size);
    }
    if (const auto* spinner = dynamic_cast<const ActivityIndicatorView*>(&view); spinner && spinner->isAnimating())
        text += " animating";
    if (const auto* refresh = dynamic_cast<const RefreshControl*>(&view); refresh && refresh->isRefreshing())
        text += " refreshing";
    if (const auto* cell = dynamic_cast<const TableViewCell*>(&view); cell && cell->isSelected()) text += " selected";
    if (view.isHidden()) text += " hidden";
    if (view.alpha() != 1) text += " alpha " + formatNumber(view.alpha());
    if (auto background = view.backgroundColor()) text += " bg " + background->hexString();
    text += layerText(view.layer()) + accessibilityText(view.accessibility()) + gesturesText(view);
    return text;
}

const char* alertActionStyleName(AlertActionStyle style) {
    switch (style) {
        case AlertActionStyle::defaultStyle: return "";
        case AlertActionStyle::cancel: return " cancel";
        case AlertActionStyle::destructive: return " destructive";
    }
    return "";
}

// "item [tab_home] \"Home\" selected badge \"3\"".
std::string tabItemLine(const TabBarItem& item, bool selected) {
    std::string line = "item";
    if (!item.accessibilityIdentifier.empty()) line += " [" + item.accessibilityIdentifier + "]";
    if (item.title) line += " " + internal::quoted(*item.title);
    if (selected) line += " selected";
    if (item.badgeValue) line += " badge " + internal::quoted(*item.badgeValue);
    return line;
}

// The container view of the controller's presentation, while it is in a window.
std::shared_ptr<View> presentationContainer(const ViewController& controller) {
    auto presentation = controller.presentationController();
    auto container = presentation ? presentation->containerView() : nullptr;
    // A container without a superview is treated as absent, so isPresentationContainer() and
    // containerContent() agree on which containers exist.
    return container && container->superview() ? container : nullptr;
}

// Containers are looked for directly in the window, so a view with any other superview is ruled
// out at once. The loop then follows the chain from the root controller through each controller
// presented over the last.
bool isPresentationContainer(const View& view) {
    auto* window = dynamic_cast<const Window*>(view.superview().get());
    if (!window) return false;
    for (auto each = window->rootViewController(); each; each = each->presentedViewController()) {
        if (presentationContainer(*each).get() == &view) return true;
    }
    return false;
}

class Dumper {
public:
    // Keeps a reference, so the extension must outlive the Dumper. dump() uses its temporary
    // Dumper within one expression, which keeps to that.
    explicit Dumper(const DumpExtension& extension) : extension_(extension) {}

    std::string window(const Window& window) {
        // The window's own line has its size but none of viewAttributes().
        add(0, window.debugName() + " " + sizeText(window.frame().size));
        for (const auto& subview : window.subviews()) {
            auto* controller = internal::controllerOf(*subview);
            // Without these two skips a presented controller or its overlay would be written
            // twice: here at the window's level, and again where heading() nests it beneath the
            // presenter.
            if (controller && controller->presentingViewController()) continue;  // under its presenter
            if (isPresentationContainer(*subview)) continue;                     // likewise
            node(*subview, 1, nullptr);
        }
        std::string text;
        for (const auto& line : lines_) text += line + "\n";
        return text;
    }

private:
    void add(size_t level, const std::string& text) { lines_.push_back(std::string(level * 2, ' ') + text); }

    // `namedAbove` is the controller whose title the heading above already carries, such as the
    // top of a navigation controller. Its root view is then written as a plain view instead of
    // getting a second heading. It applies to that one level, since the calls further down pass
    // null.
    void node(const View& view, size_t level, const ViewController* namedAbove) {
        auto* controller = internal::controllerOf(view);
        if (controller && controller != namedAbove) {
            heading(*controller, view, level, "");
            // heading() writes the view's line and its children itself, so going on from here
            // would repeat them.
            return;
        }
        content(view, view.debugName() + viewAttributes(view), level);
        drawnParts(view, level + 1);
        if (const auto* bar = dynamic_cast<const NavigationBar*>(&view)) barItems(*bar, level + 1);
        if (const auto* bar = dynamic_cast<const TabBar*>(&view)) tabItems(*bar, level + 1);
        if (const auto* table = dynamic_cast<const TableView*>(&view)) {
            tableContent(*table, level + 1);
            // The return matters: tableContent() has already covered the subviews, and the loop at
            // the end would list them again in subview order.
            return;
        }
        if (const auto* cell = dynamic_cast<const TableViewCell*>(&view)) {
            cellContent(*cell, level + 1);
            return;
        }
        for (const auto& subview : view.subviews()) node(*subview, level + 1, nullptr);
    }

    // The view's shape layers, and the screen reader's focused element when this view holds it.
    void drawnParts(const View& view, size_t level) {
        // Other kinds of sublayer are passed over without a line.
        for (const auto& sublayer : view.layer().sublayers()) {
            if (const auto* shape = dynamic_cast<const ShapeLayer*>(sublayer.get())) add(level, shapeLayerLine(*shape));
        }
        // The focus belongs to the shared application, not to the view, so each plain view
        // compares itself with the focused element's container and at most that one container
        // writes the line.
        auto focused = Application::shared().accessibility().focusedElement();
        if (focused && focused->container().get() == &view) add(level, elementLine(*focused));
    }

    // The header view, then each section's title and visible rows, then the other subviews.
    void tableContent(const TableView& table, size_t level) {
        if (auto header = table.tableHeaderView()) node(*header, level, nullptr);
        for (int section = 0; section < table.numberOfSections(); ++section) {
            auto title = table.headerTitle(section);
            // An untitled section still gets its line, so the rows below it stay apart from those
            // of the section before.
            add(level, "section" + (title ? " " + internal::quoted(*title) : ""));
            for (int row = 0; row < table.numberOfRows(section); ++row) {
                // Rows are asked for by index, which gives them in table order whatever the order
                // of the subviews. A row for which the table returns no cell is skipped without a
                // mark.
                if (auto cell = table.cellForRow({section, row})) node(*cell, level + 1, nullptr);
            }
        }
        for (const auto& subview : table.subviews()) {
            // The header and the cells are subviews too, so they are left out here to avoid a
            // second appearance.
            if (subview != table.tableHeaderView() && !dynamic_cast<const TableViewCell*>(subview.get()))
                node(*subview, level, nullptr);
        }
    }

    // The content view's subviews in its place, then the cell's other subviews (the accessory).
    void cellContent(const TableViewCell& cell, size_t level) {
        auto contentView = cell.contentView();
        for (const auto& subview : cell.subviews()) {
            if (subview != contentView) {
                node(*subview, level, nullptr);
                continue;
            }
            // The content view gets no line of its own, and its subviews are written at the level
            // it would have had. A label in it and an accessory beside it therefore appear as
            // siblings.
            for (const auto& inside : contentView->subviews()) node(*inside, level, nullptr);
        }
    }

    // Writes a controller through its root view: one line for both, then the subviews, then the
    // alert's parts, the overlay and at last the presented controller. The prefix is empty except
    // for a presented controller, which gets "presents: ".
    void heading(const ViewController& controller, const View& view, size_t level, const std::string& prefix) {
        const auto* navigation = dynamic_cast<const NavigationController*>(&controller);
        auto top = navigation ? navigation->topViewController() : nullptr;
        std::string text = prefix + controllerTitle(controller);
        // For a navigation controller with something on its stack, the title shown is the top
        // controller's, as in NavigationController > top: HomeController "Home". An empty stack
        // leaves the plain form.
        if (top) text = prefix + controller.debugName() + " > top: " + controllerTitle(*top);
        content(view, text + viewAttributes(view), level);
        auto subviews = view.subviews();  // a navigation bar first: it reads first on the screen
        // The partition works on a local copy and is stable, so the view's own subviews stay as
        // they are and the others keep their relative order behind the bar.
        std::stable_partition(subviews.begin(), subviews.end(),
                              [](const auto& subview) { return dynamic_cast<const NavigationBar*>(subview.get()); });
        if (const auto* table = dynamic_cast<const TableView*>(&view)) {
            // A table as root view takes the same path as one met in node(), so rows and sections
            // read alike in both places.
            tableContent(*table, level + 1);
        } else {
            // Passing the top controller keeps node() from giving its root view a heading of its
            // own, since the line above has named it already.
            for (const auto& subview : subviews) node(*subview, level + 1, top.get());
        }
        if (const auto* alert = dynamic_cast<const AlertController*>(&controller)) alertContent(*alert, level + 1);
        containerContent(controller, view, level + 1);
        // A child controller writes no presentation; that is left to a controller without a
        // parent. view() is asked for only after isViewLoaded() has said yes, so a presented
        // controller whose view is not loaded is missing from the dump.
        auto presented = controller.parent() ? nullptr : controller.presentedViewController();
        // The recursion nests a chain: when A presents B and B presents C, B is one level below A
        // and C one below B.
        if (presented && presented->isViewLoaded()) heading(*presented, *presented->view(), level + 1, "presents: ");
    }

    // Writes `line` for the view, followed by an extension's content for it.
    void content(const View& view, const std::string& line, size_t level) {
        // Both an extension that is not set and one that returns no value for this view lead to
        // the plain line.
        auto text = extension_ ? extension_(view) : std::nullopt;
        if (!text) {
            add(level, line);
            return;
        }
        std::istringstream lines(*text);
        std::string each;
        bool first = true;
        while (std::getline(lines, each)) {
            if (first) {
                // The first line of the extension's text joins the view's line and the rest follow
                // at the same level: "a" and "b" for a view at level 1 give "  View > a" and then
                // "  b".
                add(level, line + " > " + each);
            } else {
                add(level, each);
            }
            first = false;
        }
        // An empty text yields no lines in the loop, so the view's own line would be lost without
        // this.
        if (first) add(level, line);
    }

    // What a presentation controller added to the container beside the presented view (an overlay).
    void containerContent(const ViewController& controller, const View& presentedView, size_t level) {
        auto container = presentationContainer(controller);
        if (!container) return;
        for (const auto& subview : container->subviews()) {
            // Skips the presented view itself and any wrapper around it, since heading() writes
            // the presented view already. What remains, such as a dimming view, is written beside
            // its subviews.
            if (subview.get() != &presentedView && !presentedView.isDescendant(*subview))
                node(*subview, level, nullptr);
        }
    }

    void alertContent(const AlertController& alert, size_t level) {
        // The style is mentioned for an action sheet alone; an alert without this line has another
        // style.
        if (alert.preferredStyle() == AlertStyle::actionSheet) add(level, "actionSheet");
        if (alert.message()) add(level, "message " + internal::quoted(*alert.message()));
        for (const auto& action : alert.actions()) {
            std::string line = "action " + internal::quoted(action->title()) + alertActionStyleName(action->style());
            // Compares the action objects and not their titles, so of two actions with the same
            // title only the preferred one is marked.
            if (action == alert.preferredAction) line += " preferred";
            if (!action->isEnabled) line += " disabled";
            add(level, line);
        }
    }

    void tabItems(const TabBar& bar, size_t level) {
        auto container = bar.superview();
        auto* tabs = container ? dynamic_cast<TabBarController*>(internal::controllerOf(*container)) : nullptr;
        // The items come from the tab bar controller and not from the bar, which is why the bar's
        // superview must be that controller's root view. A tab bar placed anywhere else prints no
        // items.
        if (!tabs) return;
        for (size_t index = 0; index < tabs->viewControllers().size(); ++index) {
            add(level, tabItemLine(tabs->viewControllers()[index]->tabBarItem(), index == tabs->selectedIndex()));
        }
    }

    void barItems(const NavigationBar& bar, size_t level) {
        auto container = bar.superview();
        auto* navigation =
            container ? dynamic_cast<NavigationController*>(internal::controllerOf(*container)) : nullptr;
        auto top = navigation ? navigation->topViewController() : nullptr;
        // As with tabs, the bar's superview must be the root view of the navigation controller. A
        // bar used on its own, or one over an empty stack, ends here with no items.
        if (!top) return;
        // The items are those of the controller on top, so after a push the dump shows the new
        // controller's buttons and no longer those of the one beneath.
        const auto& item = top->navigationItem();
        if (bar.showsLargeTitle(item)) add(level, "large title");
        for (const auto& left : item.leftBarButtonItems) add(level, itemLine("left", *left));
        for (const auto& right : item.rightBarButtonItems) add(level, itemLine("right", *right));
    }

    const DumpExtension& extension_;
    std::vector<std::string> lines_;
};

}  // namespace

std::string dump(const Window& window, const DumpExtension& extension) { return Dumper(extension).window(window); }

}  // namespace platform::ui::testing
