// The builders of navigation, lists and forms, controls, geometry readers and gradients.
#include "Platform/Declarative/Controls.h"
#include "Platform/Declarative/Effects.h"
#include "Platform/Declarative/GeometryReader.h"
#include "Platform/Declarative/Internal/ElementAccess.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Navigation.h"

namespace platform::declarative {

using internal::ElementAccess;

namespace {

// Filled with push_back because a braced initializer list would copy the element; its items are
// const and cannot be moved from.
std::vector<Element> one(Element child) {
    std::vector<Element> children;
    children.push_back(std::move(child));
    return children;
}

}  // namespace

Element navigationStack(Element root) {
    return ElementAccess::make(ElementKind::navigationStack, std::monostate{}, one(std::move(root)));
}

// The destination is stored as a function and not called here, so declaring a link does not build
// the screen behind it.
Element navigationLink(Element label, std::function<Element()> destination) {
    return ElementAccess::make(ElementKind::navigationLink, NavigationLinkSpec{std::move(destination)},
                               one(std::move(label)));
}

// The caller picks the kind, so list-like elements share this builder and start from the same
// default ListSpec.
Element listOf(ElementKind kind, std::vector<Element> children) {
    return ElementAccess::make(kind, ListSpec{}, std::move(children));
}

// Keeps the count and the function without calling row, so a large count costs nothing at this
// point. Whatever row captures must stay valid for as long as the element may be built.
Element lazyForEachIndex(size_t count, std::function<Element(size_t)> row) {
    return ElementAccess::make(ElementKind::forEach, ForEachSpec{count, std::move(row)});
}

// As above, with rowInput stored next to row and equally uncalled here.
Element lazyForEachIndex(size_t count, std::function<Element(size_t)> row, std::function<AnyValue(size_t)> rowInput) {
    return ElementAccess::make(ElementKind::forEach, ForEachSpec{count, std::move(row), std::move(rowInput)});
}

// The children are laid out as header, rows, footer, and the two ends are present even when the
// caller gives neither. Two rows make four children, and no rows make two. Code that walks a
// section can therefore take the first and last child as its ends.
Element section(std::optional<Element> header, std::vector<Element> rows, std::optional<Element> footer) {
    std::vector<Element> children;
    children.reserve(rows.size() + 2);
    // A default element stands in for a missing header, so the rows start at index 1 either way
    // and do not shift when a header comes or goes.
    children.push_back(Element(header.value_or(Element())).id("header"));
    for (Element& row : rows) {
        children.push_back(std::move(row));
    }
    children.push_back(Element(footer.value_or(Element())).id("footer"));
    return ElementAccess::make(ElementKind::section, std::monostate{}, std::move(children));
}

// The label is child 0 and the content follows from index 1; the spec holds just the initial
// expansion, so position alone tells the two apart.
Element disclosureGroup(Element label, std::vector<Element> content, bool initiallyExpanded) {
    std::vector<Element> children;
    children.reserve(content.size() + 1);
    children.push_back(std::move(label));
    for (Element& element : content) {
        children.push_back(std::move(element));
    }
    return ElementAccess::make(ElementKind::disclosureGroup, DisclosureSpec{initiallyExpanded}, std::move(children));
}

Element toggle(Element label, Binding<bool> isOn) {
    return ElementAccess::make(ElementKind::toggle, ToggleSpec{std::move(isOn)}, one(std::move(label)));
}

// Same layout as a disclosure group: child 0 is the label, the items start at 1.
Element menu(Element label, std::vector<Element> items) {
    std::vector<Element> children;
    children.reserve(items.size() + 1);
    children.push_back(std::move(label));
    for (Element& item : items) {
        children.push_back(std::move(item));
    }
    return ElementAccess::make(ElementKind::menu, std::monostate{}, std::move(children));
}

Element progressView(std::optional<double> fraction) {
    return ElementAccess::make(ElementKind::progressView, ProgressSpec{fraction});
}

// Splits the pairs into two parallel lists: tags go into the spec, labels become the children, and
// tag i belongs to child i. Options (1, A) and (2, B) give tags 1, 2 and children A, B. Anything
// that reorders one list must reorder the other.
Element pickerOf(std::string title, Binding<AnyValue> selection, std::vector<std::pair<AnyValue, Element>> options) {
    PickerSpec spec{std::move(title), std::move(selection), {}};
    std::vector<Element> labels;
    for (auto& [tag, label] : options) {
        spec.tags.push_back(std::move(tag));
        labels.push_back(std::move(label));
    }
    return ElementAccess::make(ElementKind::picker, std::move(spec), std::move(labels));
}

// The content needs a GeometryProxy, which does not exist at declaration, so the function is
// stored for later.
Element geometryReader(std::function<Element(const GeometryProxy&)> content) {
    return ElementAccess::make(ElementKind::geometryReader, GeometryReaderSpec{std::move(content)});
}

Element linearGradient(std::vector<ui::Color> colors, ui::UnitPoint start, ui::UnitPoint end) {
    return ElementAccess::make(ElementKind::gradient, GradientSpec{std::move(colors), start, end});
}

}  // namespace platform::declarative
