/*
 * Turns an element tree, or the latest render of a host, into indented text. Both dump() functions
 * hand a Printer one output string; it walks the tree depth first and carries each element's
 * identity key down along with the indent. A printed line comes from inlineDescription, which
 * joins the kind, the identifier, the shown text and the modifiers. Modifiers that hold elements,
 * such as a background or a toolbar, call inlineDescription again, so their content stays on the
 * owner's line. For a host, the open presentations follow the tree.
 */
#include "Platform/Declarative/Dump.h"

#include "Platform/Declarative/ButtonStyle.h"
#include "Platform/Declarative/Component.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Host.h"
#include "Platform/Declarative/Internal/HostCore.h"
#include "Platform/Declarative/Internal/Identity.h"
#include "Platform/Declarative/Internal/TreeText.h"
#include "Platform/Declarative/Internal/TypeName.h"
#include "Platform/Declarative/Modifiers.h"
#include "Platform/Declarative/Representable.h"

#include <cmath>
#include <sstream>
#include <vector>

namespace platform::declarative {

namespace {

// Numbers print with the stream's default six significant digits and no trailing zeros: 16.0 gives
// "16" and 1.0/3 gives "0.333333". Two values that differ only beyond that look the same in a
// dump.
std::string number(double value) {
    // The C library may spell infinity as "inf" or "infinity", so the spelling is fixed here. An
    // unbounded maximum width then reads "maxW inf" on any platform.
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    std::ostringstream out;
    out << value;
    return out.str();
}

// The switch has no default, so a compiler that checks enum switches can point out an enumerator
// added later. The empty string after it is reached only by a value outside the listed ones. The
// other name functions below follow the same pattern.
const char* horizontalName(Alignment::H h) {
    switch (h) {
        case Alignment::H::leading: return "leading";
        case Alignment::H::center: return "center";
        case Alignment::H::trailing: return "trailing";
    }
    return "";
}

const char* verticalName(Alignment::V v) {
    switch (v) {
        case Alignment::V::top: return "top";
        case Alignment::V::center: return "center";
        case Alignment::V::bottom: return "bottom";
    }
    return "";
}

// A centred axis is left unsaid: top and center give "top", center and leading give "leading", top
// and leading give "topLeading". With both axes centred the first test answers, and the result is
// "center".
std::string alignmentName(Alignment alignment) {
    if (alignment.v == Alignment::V::center) {
        return horizontalName(alignment.h);
    }
    if (alignment.h == Alignment::H::center) {
        return verticalName(alignment.v);
    }
    // Both centred cases have returned by now, so the horizontal part is leading or trailing and a
    // two-way choice is enough.
    std::string name = verticalName(alignment.v);
    name += alignment.h == Alignment::H::leading ? "Leading" : "Trailing";
    return name;
}

// A font with a text style prints as the name of that style alone. Any other font is spelled out
// in a fixed order of family, size, weight, design and italic, with regular weight and standard
// design left unsaid: a serif italic of 17 points gives "17 serif italic".
std::string fontText(const ui::Font& font) {
    if (font.textStyle()) {
        return ui::textStyleName(*font.textStyle());
    }
    std::string text = number(font.pointSize());
    if (font.weight() != ui::FontWeight::regular) {
        text += std::string(" ") + ui::fontWeightName(font.weight());
    }
    switch (font.design()) {
        case ui::FontDesign::standard: break;
        case ui::FontDesign::monospaced: text += " monospaced"; break;
        case ui::FontDesign::rounded: text += " rounded"; break;
        case ui::FontDesign::serif: text += " serif"; break;
    }
    // The family is put in front of the finished text, so it comes before the size although it is
    // handled after the weight and the design.
    if (font.family()) {
        text = *font.family() + " " + text;
    }
    return font.isItalic() ? text + " italic" : text;
}

// "h16", "v12", "t12 b12", "l24 r24 b24", or the length alone for all edges.
std::string edgesText(ui::Edges edges, const std::string& length) {
    // The three named sets are matched as a whole first; any other combination is spelled side by
    // side below. Callers may pass an empty length to get the letters alone, but then `all` yields
    // an empty string, so they handle that case before calling.
    switch (edges) {
        case ui::Edges::all: return length;
        case ui::Edges::horizontal: return "h" + length;
        case ui::Edges::vertical: return "v" + length;
        default: break;
    }
    std::string text;
    // The order of this table is the order of the output: leading and bottom with a length of 24
    // give "l24 b24".
    const std::pair<ui::Edges, const char*> names[] = {
        {ui::Edges::top, "t"}, {ui::Edges::leading, "l"}, {ui::Edges::bottom, "b"}, {ui::Edges::trailing, "r"}};
    for (const auto& [edge, name] : names) {
        if (ui::contains(edges, edge)) {
            text += (text.empty() ? "" : " ") + std::string(name) + length;
        }
    }
    return text;
}

// Sides of zero length are dropped, so top 8 and left 16 give "t8 l16". Four zero sides give an
// empty string, which the row insets in modifierText turn into "0".
std::string insetsText(const ui::EdgeInsets& insets) {
    std::string text;
    const std::pair<double, const char*> sides[] = {
        {insets.top, "t"}, {insets.left, "l"}, {insets.bottom, "b"}, {insets.right, "r"}};
    for (const auto& [length, name] : sides) {
        if (length != 0) {
            text += (text.empty() ? "" : " ") + std::string(name) + number(length);
        }
    }
    return text;
}

std::string frameText(const FrameSpec& frame) {
    std::vector<std::string> parts;
    // The table points at the optionals inside `frame`, and its order is the order of the output.
    // The two maximum names end in a space because their value is often the word "inf": width 100
    // with an infinite maximum height gives "frame(w100, maxH inf)".
    const std::pair<const std::optional<double>*, const char*> dimensions[] = {{&frame.width, "w"},
                                                                               {&frame.height, "h"},
                                                                               {&frame.minWidth, "minW"},
                                                                               {&frame.idealWidth, "idealW"},
                                                                               {&frame.maxWidth, "maxW "},
                                                                               {&frame.minHeight, "minH"},
                                                                               {&frame.idealHeight, "idealH"},
                                                                               {&frame.maxHeight, "maxH "}};
    for (const auto& [value, name] : dimensions) {
        if (value->has_value()) {
            parts.push_back(name + number(**value));
        }
    }
    // Centre alignment is left unsaid, so an alignment in the text means that it differs from
    // centre.
    if (!(frame.alignment == Alignment::center)) {
        parts.push_back(alignmentName(frame.alignment));
    }
    std::string text = "frame(";
    for (size_t index = 0; index < parts.size(); ++index) {
        text += (index == 0 ? "" : ", ") + parts[index];
    }
    return text + ")";
}

// The width of the corner size stands for the radius; its height is not shown. A continuous corner
// style adds a "c", so a radius of 8 gives "RoundedRectangle(8c)".
std::string shapeText(const ShapeSpec& shape) {
    const std::string radius = number(shape.cornerSize.width);
    switch (shape.kind) {
        case ShapeKind::rectangle: return "Rectangle";
        case ShapeKind::circle: return "Circle";
        case ShapeKind::roundedRectangle:
            return "RoundedRectangle(" + radius + (shape.style == CornerStyle::continuous ? "c" : "") + ")";
        // This kind needs a loop over its corners, so it leaves the switch and is built below.
        case ShapeKind::roundedCorners: break;
    }
    std::string corners;
    const std::pair<ui::RectCorners, const char*> names[] = {{ui::RectCorners::topLeft, "tl"},
                                                             {ui::RectCorners::topRight, "tr"},
                                                             {ui::RectCorners::bottomLeft, "bl"},
                                                             {ui::RectCorners::bottomRight, "br"}};
    for (const auto& [corner, name] : names) {
        // The corners are a bit set, tested by masking the underlying bytes. Each name brings its
        // own leading space, so top left and top right with radius 8 give "RoundedCorners(8 tl
        // tr)". clipText cuts its short form out of this text.
        if ((uint8_t(shape.corners) & uint8_t(corner)) != 0) {
            corners += std::string(" ") + name;
        }
    }
    return "RoundedCorners(" + radius + corners + ")";
}

// The short name of a clip shape: "rr8c" (continuous rounded rectangle), "rr8", "rect", "rc8 tl tr".
std::string clipText(const Element& shape) {
    // A clip may be an element of another kind, which has no ShapeSpec to read, so the kind is
    // checked before the spec is taken.
    if (shape.kind() != ElementKind::shape) {
        return "shape";
    }
    const ShapeSpec& spec = shape.spec<ShapeSpec>();
    const std::string radius = number(spec.cornerSize.width);
    switch (spec.kind) {
        case ShapeKind::rectangle: return "rect";
        case ShapeKind::circle: return "circle";
        case ShapeKind::roundedRectangle: return "rr" + radius + (spec.style == CornerStyle::continuous ? "c" : "");
        case ShapeKind::roundedCorners: break;
    }
    // The short form reuses what stands between the parentheses of shapeText. In "RoundedCorners(8
    // tl tr)" the parenthesis is at index 14 of 23 characters, so 23 - 14 - 2 = 7 characters are
    // taken from index 15: "8 tl tr". A change to the format in shapeText must keep one opening
    // parenthesis and a closing one at the end.
    const std::string text = shapeText(spec);
    return "rc" + text.substr(text.find('(') + 1, text.size() - text.find('(') - 2);
}

// Each part starts with its own space, so callers append the result directly to "Image" or "
// loaded", and an empty image with default settings adds nothing. The parts come in the order
// source, rendering mode, tint, resizable.
std::string imageText(const ui::Image& image) {
    std::string text;
    switch (image.kind()) {
        case ui::ImageKind::empty: break;
        case ui::ImageKind::asset:
        case ui::ImageKind::systemSymbol:
        case ui::ImageKind::remote: text = " \"" + image.name() + "\""; break;
        case ui::ImageKind::designSystem:
            // The icon is dereferenced without a test, so an image of this kind must carry one.
            text =
                " ds(" +
                std::string(image.designSystemIcon()->family == ui::DesignSystemIcon::Family::utility ? "utility "
                                                                                                      : "standard ") +
                std::to_string(image.designSystemIcon()->number) + ")";
            break;
        case ui::ImageKind::bitmap:
            text = " bitmap " + number(image.size().width) + "x" + number(image.size().height);
            break;
    }
    if (image.renderingMode() != ui::RenderingMode::automatic) {
        text += image.renderingMode() == ui::RenderingMode::alwaysTemplate ? " template" : " original";
    }
    if (image.tint()) {
        text += " tint " + image.tint()->hexString();
    }
    return image.isResizable() ? text + " resizable" : text;
}

const char* builtinStyleName(BuiltinButtonStyle style) {
    switch (style) {
        case BuiltinButtonStyle::automatic: return "automatic";
        case BuiltinButtonStyle::plain: return "plain";
        case BuiltinButtonStyle::borderless: return "borderless";
        case BuiltinButtonStyle::bordered: return "bordered";
    }
    return "";
}

const char* curveName(AnimationSpec::Curve curve) {
    switch (curve) {
        case AnimationSpec::Curve::defaultCurve: return "default";
        case AnimationSpec::Curve::linear: return "linear";
        case AnimationSpec::Curve::easeIn: return "easeIn";
        case AnimationSpec::Curve::easeOut: return "easeOut";
        case AnimationSpec::Curve::easeInOut: return "easeInOut";
        case AnimationSpec::Curve::spring: return "spring";
    }
    return "";
}

// Declared ahead because the two functions call each other: inlineDescription prints modifiers
// through modifierText, and modifierText describes the elements held by backgrounds, overlays,
// toolbars and context menus.
std::string inlineDescription(const Element& element, const DumpOptions& options);

// The names carry their leading space, so they can be appended to the title as they are, and the
// automatic mode leaves no trace.
const char* titleModeText(TitleDisplayMode mode) {
    switch (mode) {
        case TitleDisplayMode::automatic: return "";
        case TitleDisplayMode::inlineMode: return " inline";
        case TitleDisplayMode::large: return " large";
    }
    return "";
}

const char* listStyleName(ListStyle style) {
    switch (style) {
        case ListStyle::automatic: return "automatic";
        case ListStyle::plain: return "plain";
        case ListStyle::grouped: return "grouped";
        case ListStyle::insetGrouped: return "insetGrouped";
        case ListStyle::sidebar: return "sidebar";
    }
    return "";
}

const char* visibilityName(Visibility visibility) {
    switch (visibility) {
        case Visibility::automatic: return "automatic";
        case Visibility::visible: return "visible";
        case Visibility::hidden: return "hidden";
    }
    return "";
}

std::string unitPointText(ui::UnitPoint point) { return number(point.x) + "," + number(point.y); }

// Which rows a lazy container built, when not all: " rows 20-59 of 2000 built" (slots, from 0).
std::string windowText(const std::optional<RowWindow>& window) {
    // A container without a window, or one that built all its rows, adds nothing, so a short list
    // prints as plain "List".
    if (!window || window->buildsAll()) {
        return {};
    }
    // `end` is one past the last built row, hence the subtraction: first 20 and end 60 read
    // "20-59". An empty window is caught first and reads "none", since subtracting there would
    // give a range that runs backwards.
    const std::string built = window->end > window->first
                                  ? std::to_string(window->first) + "-" + std::to_string(window->end - 1)
                                  : std::string("none");
    return " rows " + built + " of " + std::to_string(window->total) + " built";
}

// The kinds of navigation, lists and forms, controls and geometry.
std::string screenKindText(const Element& element) {
    // kindText sends the kinds it does not handle itself to this switch. A kind that neither
    // switch knows gives an empty string, so its line starts with the identifier or the modifiers.
    switch (element.kind()) {
        case ElementKind::navigationStack: {
            // The children of a navigation stack are its screens. With three of them the line
            // reads "NavigationStack depth 3", which tells the reader that screens lie below the
            // one printed; a single screen needs no depth.
            const size_t depth = element.children().size();
            return depth > 1 ? "NavigationStack depth " + std::to_string(depth) : "NavigationStack";
        }
        case ElementKind::navigationLink: return "Link";
        case ElementKind::list: return "List" + windowText(element.spec<ListSpec>().window);
        case ElementKind::section: return "Section";
        case ElementKind::form: return "Form" + windowText(element.spec<ListSpec>().window);
        case ElementKind::disclosureGroup:
            // The expanded state is read from the tree and not from a flag: a second child beside
            // the first means that the content was built.
            return element.children().size() > 1 ? "DisclosureGroup expanded" : "DisclosureGroup";
        case ElementKind::toggle: return "Toggle";
        case ElementKind::picker: {
            const PickerSpec& picker = element.spec<PickerSpec>();
            // The selection is read through its binding while the dump is made, so it shows the
            // value at that moment, even if that was written after the latest render.
            return "Picker \"" + picker.title + "\" = " + picker.selection.get().debugString();
        }
        case ElementKind::menu: return "Menu";
        case ElementKind::progressView: {
            const auto& fraction = element.spec<ProgressSpec>().fraction;
            return fraction ? "ProgressView " + number(*fraction) : "ProgressView";
        }
        case ElementKind::gradient: {
            const GradientSpec& gradient = element.spec<GradientSpec>();
            std::string colors;
            for (const ui::Color& color : gradient.colors) {
                colors += (colors.empty() ? "" : " ") + color.hexString();
            }
            return "LinearGradient(" + colors + ", " + unitPointText(gradient.start) + " -> " +
                   unitPointText(gradient.end) + ")";
        }
        case ElementKind::geometryReader: return "GeometryReader";
        // The count comes from the spec and not from the number of children, so it need not match
        // the rows printed below.
        case ElementKind::forEach: return "ForEach " + std::to_string(element.spec<ForEachSpec>().count) + " rows";
        default: return "";
    }
}

// Links, toggles and menus show their label's text on their own line, as buttons do.
bool showsLabelText(ElementKind kind) {
    // inlineDescription and foldsLabel both rely on this set. The first puts the label's text on
    // the line and the second leaves out the child that holds it, so a kind added here changes
    // both at once and the text does not vanish.
    return kind == ElementKind::button || kind == ElementKind::navigationLink || kind == ElementKind::toggle ||
           kind == ElementKind::menu;
}

// Presentation, input and pure-data modifiers: a presentation's owner shows that it declares one (the open
// presentation itself prints after the tree).
std::string detentText(const Detent& detent) {
    // A fraction prints as a percentage and a height with an "h": 0.5 gives "50%" and a height of
    // 300 gives "h300".
    switch (detent.kind) {
        case Detent::Kind::medium: return "medium";
        case Detent::Kind::large: return "large";
        case Detent::Kind::height: return "h" + number(detent.value);
        case Detent::Kind::fraction: return number(detent.value * 100) + "%";
    }
    return "";
}
// Used both for the modifier on the owner and for the heading of an open sheet, so the two read
// alike: "detents(medium, 50%)".
std::string detentsText(const std::vector<Detent>& detents) {
    std::string text;
    for (const Detent& detent : detents) {
        text += (text.empty() ? "" : ", ") + detentText(detent);
    }
    return "detents(" + text + ")";
}
// These overloads are found by modifierText through HasInputText. A modifier with an overload here
// needs no branch of its own there, and an overload that returns an empty string keeps its
// modifier out of the line.
std::string inputModifierText(const Sheet&) { return "sheet"; }
std::string inputModifierText(const PresentationDetents& m) { return detentsText(m.detents); }
// The content of an alert or a dialog is held through a pointer and read without a test, so it
// must be set.
std::string inputModifierText(const Alert& m) { return "alert \"" + m.content->title + "\""; }
std::string inputModifierText(const ConfirmationDialog& m) { return "dialog \"" + m.content->title + "\""; }
// Prints the edge, the number of buttons and whether a full swipe is allowed: two trailing buttons
// with a full swipe give "swipe(trailing 2 full)".
std::string inputModifierText(const SwipeActions& m) {
    return std::string("swipe(") + (m.edge == HorizontalEdge::leading ? "leading " : "trailing ") +
           std::to_string(m.buttons.size()) + (m.allowsFullSwipe ? " full" : "") + ")";
}
std::string inputModifierText(const Searchable& m) { return "searchable \"" + m.prompt + "\""; }
std::string inputModifierText(const OnSubmit&) { return "onSubmit"; }
std::string inputModifierText(const TextFieldStyleChoice& m) {
    return m.style == TextFieldStyle::roundedBorder ? "field roundedBorder"
           : m.style == TextFieldStyle::plain       ? "field plain"
                                                    : "field automatic";
}
std::string inputModifierText(const KeyboardTypeChoice& m) {
    // Indexed by the numeric value of the enum, so the names must stand in the order of its
    // enumerators, and a new enumerator needs a name here or the index runs past the array.
    static const char* const names[] = {"standard", "numberPad", "decimalPad", "email", "url"};
    return std::string("keyboard ") + names[size_t(m.type)];
}
// Only the switched-on state prints. The same goes for text selection and accessibility hiding
// below, whereas Disabled in modifierText prints both of its states.
std::string inputModifierText(const AutocorrectionDisabled& m) { return m.isDisabled ? "noAutocorrect" : ""; }
std::string inputModifierText(const TextInputAutocapitalization& m) {
    // Same rule as for the keyboard names: the order and the length must match the enum.
    static const char* const names[] = {"sentences", "words", "characters", "never"};
    return std::string("autocap ") + names[size_t(m.autocapitalization)];
}
std::string inputModifierText(const BlockingDrag&) { return "blockingDrag"; }
std::string inputModifierText(const Tint& m) { return "tint " + m.color.hexString(); }
std::string inputModifierText(const ContentShape& m) { return "contentShape(" + clipText(m.shape) + ")"; }
std::string inputModifierText(const TextCaseChoice& m) {
    // An unset case still prints, as "textCase none", because declaring it differs from having no
    // such modifier.
    return !m.textCase                             ? "textCase none"
           : *m.textCase == TextCase::uppercase ? "textCase upper"
                                                : "textCase lower";
}
std::string inputModifierText(const TextSelection& m) { return m.isEnabled ? "selectable" : ""; }
std::string inputModifierText(const AccessibilityHidden& m) { return m.isHidden ? "a11y(hidden)" : ""; }
std::string inputModifierText(const AccessibilityLabel& m) { return "a11y(\"" + m.label + "\")"; }
// True for a modifier type that one of the overloads above accepts. New overloads belong above
// this line: they live in an unnamed namespace, where argument-dependent lookup does not find
// them, so the concept sees just those declared before it.
template <class M>
concept HasInputText = requires(const M& m) { inputModifierText(m); };

// The runs of an attributed text with their own colour or font; empty when it has none.
std::string runsText(const TextSpec& spec) {
    if (!spec.attributed) {
        return {};
    }
    std::string runs;
    // The runs are collected in full, and `styled` notes whether any of them has an attribute of
    // its own. One styled run therefore brings its plain neighbours along, which shows where it
    // starts: a plain "a" and a "b" in size 20 give runs("a", "b" 20). With no styled run the list
    // is dropped, since the element's text already says it.
    bool styled = false;
    for (const ui::AttributedRun& run : spec.attributed->runs()) {
        std::string part = "\"" + run.text + "\"";
        if (run.attributes.font) {
            part += " " + fontText(*run.attributes.font);
        }
        if (run.attributes.foreground) {
            part += " " + run.attributes.foreground->hexString();
        }
        if (run.attributes.background) {
            part += " bg " + run.attributes.background->hexString();
        }
        styled = styled || run.attributes.font || run.attributes.foreground || run.attributes.background;
        runs += (runs.empty() ? "" : ", ") + part;
    }
    return styled ? " runs(" + runs + ")" : std::string();
}

// After the identifier: a remote image's address and phase, a text field's text and placeholder.
std::string remoteImageText(const ImageSpec& image) {
    // The remote part is dereferenced without a test; inlineDescription calls this only after
    // checking that it is set.
    const RemoteImageSpec& remote = *image.remote;
    std::string text = " \"" + remote.url + "\"";
    switch (remote.phase) {
        case RemoteImageSpec::Phase::loading: text += remote.showsActivityIndicator ? " loading spinner" : " loading"; break;
        // Once loaded, the description of the received image follows, with the same wording as a
        // local image.
        case RemoteImageSpec::Phase::loaded: text += " loaded" + imageText(image.image); break;
        case RemoteImageSpec::Phase::failed: text += " failed"; break;
    }
    return text;
}

std::string textFieldText(const TextFieldSpec& field) {
    std::string shown;
    // A secure field shows one bullet per character in place of its content, so a dump reveals the
    // length but not the text. The placeholder still prints as it is.
    if (field.secure) {
        for (const char c : field.text.get()) {
            // Counts UTF-8 code points by skipping continuation bytes, whose top two bits are 10.
            // For the two bytes C3 A9, the first masks to C0 and adds a bullet, the second masks
            // to 80 and is skipped, so the letter yields one bullet and not two.
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) shown += "\u2022";
        }
    } else {
        shown = field.text.get();
    }
    std::string text = " \"" + shown + "\"";
    return field.placeholder.empty() ? text : text + " placeholder \"" + field.placeholder + "\"";
}

// The compact form of one modifier; empty when the modifier prints nothing (identifiers print up front).
std::string modifierText(const Modifier& modifier, const DumpOptions& options) {
    // The visitor picks one branch by type at compile time, apart from the run-time test of
    // `options.modifiers` in the middle of the chain. The position of a branch matters: the ones
    // before that test print in any dump, the ones after it only when modifiers are asked for.
    return std::visit(
        [&](const auto& m) -> std::string {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, TextFont>) {
                return fontText(m.font);
            } else if constexpr (std::is_same_v<M, Italic>) {
                return "italic";
            } else if constexpr (std::is_same_v<M, ForegroundColor>) {
                return m.color.hexString();
            } else if constexpr (std::is_same_v<M, BackgroundColor>) {
                return "bg " + m.color.hexString();
            } else if constexpr (std::is_same_v<M, NavigationTitle>) {
                return "title \"" + m.title + "\"" + titleModeText(m.mode);
            } else if constexpr (std::is_same_v<M, Badge>) {
                // A count of zero prints nothing, as if the badge were not declared.
                return m.count == 0 ? std::string() : "badge " + std::to_string(m.count);
            } else if (!options.modifiers) {
                // The dividing line of the chain. Fonts, colours, titles and badges stand above it
                // and survive a dump without modifiers; a branch moved across it changes what such
                // a dump contains.
                return {};
            } else if constexpr (std::is_same_v<M, Padding>) {
                // Explicit insets win over length and edges, which are then not looked at.
                if (m.insets) {
                    return "pad(" + insetsText(*m.insets) + ")";
                }
                // The bare "pad" means all edges with no length given. Otherwise the parentheses
                // hold what was said: 16 on all edges gives "pad(16)", horizontal edges alone give
                // "pad(h)", and both together give "pad(h16)".
                return m.length || m.edges != ui::Edges::all
                           ? "pad(" + edgesText(m.edges, m.length ? number(*m.length) : "") + ")"
                           : "pad";
            } else if constexpr (std::is_same_v<M, Frame>) {
                return frameText(m.spec);
            } else if constexpr (std::is_same_v<M, Offset>) {
                return "offset(" + number(m.x) + ", " + number(m.y) + ")";
            } else if constexpr (std::is_same_v<M, AspectRatio>) {
                return std::string(m.mode == ContentMode::fit ? "fit" : "fill") +
                       (m.ratio ? "(" + number(*m.ratio) + ")" : "");
            } else if constexpr (std::is_same_v<M, IgnoresSafeArea>) {
                // The length is empty here, so edgesText returns just the letters, such as "t" for
                // the top edge. The full set would come back empty and is therefore answered
                // first.
                return m.edges == ui::Edges::all ? "ignoresSafeArea"
                                                 : "ignoresSafeArea(" + edgesText(m.edges, "") + ")";
            } else if constexpr (std::is_same_v<M, Background>) {
                // The content is described on the same line with the same options, its own
                // modifiers included, but its children get no lines.
                return "bg(" + inlineDescription(m.content, options) + ")";
            } else if constexpr (std::is_same_v<M, Overlay>) {
                return "overlay(" + inlineDescription(m.content, options) + ")";
            } else if constexpr (std::is_same_v<M, Opacity>) {
                return "opacity " + number(m.value);
            } else if constexpr (std::is_same_v<M, ClipShape>) {
                return "clip(" + clipText(m.shape) + ")";
            } else if constexpr (std::is_same_v<M, Fill>) {
                return "fill " + m.color.hexString();
            } else if constexpr (std::is_same_v<M, Stroke>) {
                return "stroke " + m.style.color.hexString() + " " + number(m.style.lineWidth);
            } else if constexpr (std::is_same_v<M, Resizable>) {
                return "resizable";
            } else if constexpr (std::is_same_v<M, ImageRenderingMode>) {
                return m.mode == ui::RenderingMode::alwaysTemplate ? "template"
                       : m.mode == ui::RenderingMode::original     ? "original"
                                                                   : "automatic";
            } else if constexpr (std::is_same_v<M, LineLimit>) {
                return m.lines ? "lines " + std::to_string(*m.lines) : "lines any";
            } else if constexpr (std::is_same_v<M, LineSpacing>) {
                return "lineSpacing " + number(m.spacing);
            } else if constexpr (std::is_same_v<M, MultilineTextAlignment>) {
                return m.alignment == TextAlignment::center     ? "align center"
                       : m.alignment == TextAlignment::trailing ? "align trailing"
                                                                : "align leading";
            } else if constexpr (std::is_same_v<M, ButtonStyleChoice>) {
                // typeid is applied to the style object and not to the pointer, so for a
                // polymorphic class it names the concrete style. A custom style takes precedence
                // over the built-in choice.
                return "style " + (m.custom ? internal::shortTypeName(typeid(*m.custom))
                                            : std::string(builtinStyleName(m.builtin)));
            } else if constexpr (std::is_same_v<M, Disabled>) {
                return m.isDisabled ? "disabled" : "enabled";
            } else if constexpr (std::is_same_v<M, AccessibilityElement>) {
                return m.children == ChildBehavior::contain   ? "a11y(contain)"
                       : m.children == ChildBehavior::combine ? "a11y(combine)"
                                                              : "a11y(ignore)";
            } else if constexpr (std::is_same_v<M, Animation>) {
                // Curve, duration and repetition in one group: a linear curve of 2 that repeats
                // gives "anim(linear 2 repeat)".
                return std::string("anim(") + curveName(m.spec.curve) + " " + number(m.spec.duration) +
                       (m.spec.repeatForever ? " repeat" : "") + ")";
            } else if constexpr (std::is_same_v<M, OnAppear>) {
                return "onAppear";
            } else if constexpr (std::is_same_v<M, OnDisappear>) {
                return "onDisappear";
            } else if constexpr (std::is_same_v<M, OnChange>) {
                return "onChange";
            } else if constexpr (std::is_same_v<M, Refreshable>) {
                return "refreshable";
            } else if constexpr (std::is_same_v<M, Trim>) {
                return "trim(" + number(m.from) + ", " + number(m.to) + ")";
            } else if constexpr (std::is_same_v<M, Rotation>) {
                return "rotate " + number(m.degrees);
            } else if constexpr (std::is_same_v<M, AccessibilityAddTraits>) {
                // The word is used only when header is the sole trait added. Header together with
                // another trait falls to the next line and prints as the number of the combined
                // bits.
                if (m.traits == ui::AccessibilityTraits::header) return "a11y(header)";
                return "a11y(traits " + std::to_string(uint64_t(m.traits)) + ")";
            } else if constexpr (std::is_same_v<M, ListStyleChoice>) {
                return std::string("list ") + listStyleName(m.style);
            } else if constexpr (std::is_same_v<M, ListRowInsets>) {
                // Keeps three cases apart: no insets given reads "default", insets that are zero
                // on all sides read "0", and others list their nonzero sides.
                const std::string insets = m.insets ? insetsText(*m.insets) : "default";
                return "rowInsets(" + (insets.empty() ? "0" : insets) + ")";
            } else if constexpr (std::is_same_v<M, ListRowBackground>) {
                return "rowBg(" + inlineDescription(m.content, options) + ")";
            } else if constexpr (std::is_same_v<M, ListRowSeparator>) {
                return std::string("rowSeparator ") + visibilityName(m.visibility) +
                       (m.edges == VerticalEdges::all   ? ""
                        : m.edges == VerticalEdges::top ? " top"
                                                        : " bottom");
            } else if constexpr (std::is_same_v<M, DefaultMinListRowHeight>) {
                return "minRowH " + number(m.height);
            } else if constexpr (std::is_same_v<M, ScrollContentBackground>) {
                return std::string("contentBg ") + visibilityName(m.visibility);
            } else if constexpr (std::is_same_v<M, Shadow>) {
                // The offset prints when either coordinate is nonzero, and then both are given: an
                // x of 0 and a y of 2 read "(0, 2)".
                return "shadow " + m.spec.color.hexString() + " r" + number(m.spec.radius) +
                       (m.spec.x != 0 || m.spec.y != 0 ? " (" + number(m.spec.x) + ", " + number(m.spec.y) + ")" : "");
            } else if constexpr (std::is_same_v<M, ZIndex>) {
                return "z " + number(m.value);
            } else if constexpr (std::is_same_v<M, Toolbar>) {
                std::string text;
                for (const ToolbarItem& item : m.items) {
                    // Only the content of an item is described; its other properties do not show
                    // in the dump.
                    text += (text.empty() ? "" : ", ") + inlineDescription(item.content, options);
                }
                return "toolbar(" + text + ")";
            } else if constexpr (std::is_same_v<M, ContextMenu>) {
                std::string text;
                for (const Element& item : m.items) {
                    text += (text.empty() ? "" : ", ") + inlineDescription(item, options);
                }
                return "contextMenu(" + text + ")";
            } else if constexpr (std::is_same_v<M, Task>) {
                return "task";
            } else if constexpr (std::is_same_v<M, Preference>) {
                return "preference " + m.value.debugString();
            } else if constexpr (std::is_same_v<M, OnPreferenceChange>) {
                return "onPreferenceChange";
            } else if constexpr (HasInputText<M>) {
                // Catches the types that have an inputModifierText overload. A type with a branch
                // of its own further up never gets here, so an overload added for it would have no
                // effect.
                return inputModifierText(m);
            } else if constexpr (std::is_same_v<M, FixedSize>) {
                return std::string("fixed(") + (m.horizontal ? "h" : "") + (m.vertical ? "v" : "") + ")";
            } else {
                // A new modifier type without a branch or an overload also ends here: it compiles
                // and prints nothing.
                return {};  // AccessibilityIdentifier and ExplicitId print elsewhere.
            }
        },
        static_cast<const Modifier::variant&>(modifier));
}

std::string kindText(const Element& element) {
    switch (element.kind()) {
        case ElementKind::empty: return "Empty";
        case ElementKind::group: return "Group";
        case ElementKind::component: return element.spec<ComponentSpec>().component->debugName();
        case ElementKind::vstack:
        case ElementKind::hstack:
        case ElementKind::zstack: {
            const StackSpec& stack = element.spec<StackSpec>();
            // Laziness shows for vertical and horizontal stacks; a ZStack prints the same name
            // whatever that flag says.
            const char* name = element.kind() == ElementKind::vstack   ? (stack.lazy ? "LazyVStack" : "VStack")
                               : element.kind() == ElementKind::hstack ? (stack.lazy ? "LazyHStack" : "HStack")
                                                                       : "ZStack";
            // Takes the axis on which a stack aligns its children: horizontal for a VStack,
            // vertical for an HStack, both for a ZStack.
            std::string alignment = element.kind() == ElementKind::vstack   ? horizontalName(stack.alignment.h)
                                    : element.kind() == ElementKind::hstack ? verticalName(stack.alignment.v)
                                                                            : alignmentName(stack.alignment);
            const std::string window = windowText(stack.window);
            // Defaults stay unsaid. Once a spacing is set the alignment is written too, even when
            // centred, so the first word in the parentheses is always the alignment:
            // "VStack(center, 8)".
            if (alignment == "center" && !stack.spacing) {
                return name + window;
            }
            return std::string(name) + "(" + alignment + (stack.spacing ? ", " + number(*stack.spacing) : "") + ")" +
                   window;
        }
        case ElementKind::scrollView: {
            const ScrollSpec& scroll = element.spec<ScrollSpec>();
            std::string text = "ScrollView";
            if (scroll.axes != ui::Axis::vertical) {
                text += scroll.axes == ui::Axis::horizontal ? "(horizontal)" : "(both)";
            }
            return scroll.showsIndicators ? text : text + " no indicators";
        }
        case ElementKind::text: return "Text";
        case ElementKind::image:
            // Address and phase are left to remoteImageText, which inlineDescription calls after
            // the identifier, so the line reads kind, identifier, address, phase.
            if (element.spec<ImageSpec>().remote) {
                return "RemoteImage";
            }
            return "Image" + imageText(element.spec<ImageSpec>().image);
        case ElementKind::spacer: {
            const SpacerSpec& spacer = element.spec<SpacerSpec>();
            return spacer.minLength ? "Spacer(min " + number(*spacer.minLength) + ")" : "Spacer";
        }
        case ElementKind::divider: return "Divider";
        case ElementKind::shape: return shapeText(element.spec<ShapeSpec>());
        case ElementKind::button: {
            const ButtonRole role = element.spec<ButtonSpec>().role;
            return role == ButtonRole::none     ? "Button"
                   : role == ButtonRole::cancel ? "Button(cancel)"
                                                : "Button(destructive)";
        }
        case ElementKind::representable: {
            // Bound to a reference first so that typeid gets the object itself, which for a
            // polymorphic class yields the concrete type and not the base.
            const auto& representable = *element.spec<RepresentableSpec>().representable;
            return "Representable(" + internal::shortTypeName(typeid(representable)) + ")";
        }
        case ElementKind::textField: return element.spec<TextFieldSpec>().multiline ? "TextEditor" : "TextField";
        default: return screenKindText(element);
    }
    return "";
}

// Kind, identifier, text and modifiers of one element, without its children.
std::string inlineDescription(const Element& element, const DumpOptions& options) {
    // The parts come in a fixed order: kind, identifier in brackets, quoted text, state or
    // content, then modifiers.
    std::string text = kindText(element);
    if (const auto* identifier = element.modifier<AccessibilityIdentifier>()) {
        text += " [" + identifier->identifier + "]";
    }
    // The children of a menu after the first are its items. Taking the text of the whole menu
    // would run the item texts into the label, so just the label's subtree is read.
    const std::string shownText = element.kind() == ElementKind::menu && !element.children().empty()
                                      ? internal::treeText(element.children().front())
                                      : internal::treeText(element);
    // A text element prints its quotes even when it is empty, which shows that the element is
    // there. A button or link without any text, such as one with just an image, prints none.
    if (element.kind() == ElementKind::text || (showsLabelText(element.kind()) && !shownText.empty())) {
        text += " \"" + shownText + "\"";
    }
    if (element.kind() == ElementKind::toggle) {
        // Reads the binding while the dump is made, as the picker's selection does.
        text += element.spec<ToggleSpec>().isOn.get() ? " on" : " off";
    } else if (element.kind() == ElementKind::text) {
        text += runsText(element.spec<TextSpec>());
    } else if (element.kind() == ElementKind::textField) {
        text += textFieldText(element.spec<TextFieldSpec>());
    } else if (element.kind() == ElementKind::image && element.spec<ImageSpec>().remote) {
        text += remoteImageText(element.spec<ImageSpec>());
    }
    for (const Modifier& modifier : element.modifiers()) {
        const std::string part = modifierText(modifier, options);
        // Modifiers with nothing to print return an empty string; skipping them here avoids double
        // spaces in the line.
        if (!part.empty()) {
            text += " " + part;
        }
    }
    return text;
}

// Decides whether an element leaves any line at all. Without this test, a component whose body
// came out empty would still print its head with nothing behind it.
bool showsNothing(const Element& element) {
    switch (element.kind()) {
        case ElementKind::empty: return true;
        // A component is judged by its first child, the one print() continues with; modifiers on
        // the component itself do not keep it in the dump.
        case ElementKind::component: return element.children().empty() || showsNothing(element.children().front());
        case ElementKind::group:
            // A group with modifiers gets a line of its own even when it is empty, because the
            // modifiers would otherwise be lost from the dump. Without modifiers it counts as
            // nothing when its children do, which includes having no children.
            if (!element.modifiers().empty()) {
                return false;
            }
            for (const Element& child : element.children()) {
                if (!showsNothing(child)) {
                    return false;
                }
            }
            return true;
        default: return false;
    }
}

// A button whose label is one text without modifiers: the button's line already shows it. So do links,
// toggles and menus (whose items follow the label).
bool foldsLabel(const Element& button) {
    // The label must have no modifiers, since the owner's line repeats its text but not its
    // styling: a label with a font keeps its own line. A menu may have further children, as these
    // are its items; other kinds must have the label as their sole child.
    return showsLabelText(button.kind()) && !button.children().empty() &&
           (button.kind() == ElementKind::menu || button.children().size() == 1) &&
           button.children().front().kind() == ElementKind::text && button.children().front().modifiers().empty();
}

// The children a line is followed by: a navigation stack shows only its top screen; a folded label is left
// out.
size_t firstPrintedChild(const Element& element) {
    // With three screens this returns 2, so the loop in printChildren prints the last one alone.
    // The test for an empty stack keeps the unsigned subtraction from wrapping round.
    if (element.kind() == ElementKind::navigationStack) {
        return element.children().empty() ? 0 : element.children().size() - 1;
    }
    // Skipping the folded label leaves nothing below a button, link or toggle, and just the items
    // below a menu.
    return foldsLabel(element) ? 1 : 0;
}

// A section's header and footer print under these prefixes.
std::string sectionPrefix(const Element& parent, const std::string& segment) {
    // Header and footer are recognised by the segment that childSegments gave them, not by their
    // position, so a section with rows alone prints no prefix.
    if (parent.kind() != ElementKind::section) {
        return {};
    }
    return segment == "#header" ? "header: " : segment == "#footer" ? "footer: " : "";
}

// Walks the tree and appends lines to the caller's string. It keeps references to the options and
// that string, so both must outlive it, and one printer can write several trees in a row, as the
// dump of a host does.
class Printer {
public:
    Printer(const DumpOptions& options, std::string& out) : options_(options), out_(out) {}

    void print(const Element& element, const std::string& key, int indent, const std::string& prefix) {
        // Tested before anything is written, so an element that shows nothing leaves neither a
        // line nor an unused prefix.
        if (showsNothing(element)) {
            return;
        }
        // A component shares its line with what it rendered: the head joins the prefix and the
        // indent stays, so nested components read "A > B > VStack". The identity at the end of the
        // line is that of the last element in this chain, because the key moves on to the child.
        if (element.kind() == ElementKind::component && !element.children().empty()) {
            const std::string head = inlineDescription(element, options_) + " > ";
            print(element.children().front(), childKey(element, key, 0), indent, prefix + head);
            return;
        }
        // A plain group is dissolved and its children print at its own level. With a prefix, from
        // a component or a section header, it keeps a line so that the prefix has somewhere to go.
        if (element.kind() == ElementKind::group && element.modifiers().empty() && prefix.empty()) {
            printChildren(element, key, indent);
            return;
        }
        out_ += std::string(size_t(indent) * 2, ' ') + prefix + inlineDescription(element, options_);
        if (options_.identities) {
            out_ += " <" + key + ">";
        }
        out_ += '\n';
        // The key passed down is the element's own, from which printChildren derives the keys of
        // the children.
        printChildren(element, key, indent + 1, firstPrintedChild(element));
    }

    // An open presentation: a heading line ("Sheet", "Alert", "ConfirmationDialog" with its title and
    // message), then its content or its actions one level deeper.
    void printPresentation(const internal::OpenPresentation& open, int indent) {
        const PresentationInfo& info = open.info;
        std::string line = info.kind == PresentationInfo::Kind::sheet   ? "Sheet"
                           : info.kind == PresentationInfo::Kind::alert ? "Alert"
                                                                        : "ConfirmationDialog";
        // Alerts and dialogs are headed by title and message, and a hidden title still prints with
        // a note saying so. A sheet shows its detents instead, if it has any.
        if (info.kind != PresentationInfo::Kind::sheet) {
            line += " \"" + info.title + "\"";
            line += info.titleVisibility == TitleVisibility::hidden ? " title hidden" : "";
            line += info.message ? " \"" + *info.message + "\"" : "";
        } else if (!info.detents.empty()) {
            line += " " + detentsText(info.detents);
        }
        out_ += std::string(size_t(indent) * 2, ' ') + "presents " + line;
        out_ += options_.identities ? " <" + open.key + ">\n" : "\n";
        // The holder gets no line of its own: its children are the sheet's content or the buttons,
        // and their keys continue from the key of the presentation.
        printChildren(open.holder, open.key, indent + 1);
    }

private:
    // Relies on childSegments giving one segment per child in child order, since one index serves
    // both lists. Starting at `first` skips children without renumbering the rest, so their keys
    // are the same as if nothing had been skipped.
    void printChildren(const Element& element, const std::string& key, int indent, size_t first = 0) {
        const std::vector<std::string> segments = internal::childSegments(element);
        for (size_t index = first; index < segments.size(); ++index) {
            print(element.children()[index], internal::childKey(key, segments[index]), indent,
                  sectionPrefix(element, segments[index]));
        }
    }

    // Segments are worked out for the children together, so the whole list is asked for and one
    // entry is taken. That gives the child of a component the same key it would get from
    // printChildren.
    static std::string childKey(const Element& element, const std::string& key, size_t index) {
        return internal::childKey(key, internal::childSegments(element)[index]);
    }

    const DumpOptions& options_;
    std::string& out_;
};

}  // namespace

std::string dump(const Host& host, DumpOptions options, int indent) {
    const internal::HostCore& core = internal::HostAccess::core(host);
    std::string out;
    // Before the first render there is no tree to walk, and the result is an empty string.
    if (core.hasRendered()) {
        Printer printer(options, out);
        printer.print(core.tree(), core.rootKey(), indent, {});
        // Presentations print after the whole tree and at the tree's own indent, in the order the
        // host's core lists them, not below the elements that declared them.
        for (const auto& open : core.presentations()) {
            printer.printPresentation(*open, indent);
        }
    }
    return out;
}

std::string dump(const Element& tree, DumpOptions options, int indent) {
    std::string out;
    // A tree without a host has no root key, so it is made from the element itself. The temporary
    // printer refers to `options` and `out`, which both live until the function returns.
    // Presentations do not appear here, as they belong to a host.
    Printer(options, out).print(tree, internal::rootSegment(tree), indent, {});
    return out;
}

}  // namespace platform::declarative
