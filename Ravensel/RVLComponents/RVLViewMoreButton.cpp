/*
 * Draws the footer button and, on a tap, generates the page that shows the whole list.
 * `navigateToViewMorePage` asks `viewMorePageReference` for the page's JSON text, which in turn
 * has `buildUvmWithInjected` wrap the list node and encodes the result. The destination factory
 * then turns that text into something the navigation can open. The layout is generated at the tap,
 * not when the button is drawn.
 */
#include "Ravensel/RVLComponents/RVLViewMoreButton.h"

#include "Kestrimo/UVM/FreeJSONCoding.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Foundation/JSON.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Extensions/StringLocalization.h"
#include "Ravensel/Utilities/RavenselBundle.h"
#include "Tessaline/DestinationFactory.h"
#include "Tessaline/Navigation.h"
#include "Tessaline/PlatformAPI.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;
using kestrimo::UVMComponents;
using kestrimo::UVMRegions;
using kestrimo::UVMView;

namespace {

constexpr std::int64_t kViewMoreSize = 200;

// The node's "label" as text: a text as it is, another value in its JSON form, nothing as "".
std::string labelText(const UVMView& view) {
    const auto found = view.properties.find("label");
    if (found == view.properties.end()) return "";
    if (const auto* text = found->second.stringValue()) return *text;
    // The coder works on whole objects, so the value is wrapped under a key and taken out again; a
    // number 5 becomes the text "5". An exception thrown here is caught in
    // `viewMorePageReference`.
    const auto wrapped = kestrimo::FreeJSONCoding::encodeObject({{"label", found->second}}, {});
    return wrapped.at("label").dump();
}

// Used at both levels of the generated layout, so root and container hold exactly one child each,
// which suits a single container that draws only its first.
UVMRegions regionOf(UVMView child) { return UVMRegions(UVMComponents("components", {std::move(child)})); }

}  // namespace

RVLViewMoreButton::RVLViewMoreButton(ComponentContext context, UVMView injectedView)
    : context(std::move(context)), injectedView(std::move(injectedView)) {}

d::Element RVLViewMoreButton::body(d::BuildContext&) const {
    auto label = d::text(localized("$rvl_view_more", ravenselBundleId()))
                     .font(ui::Font::system(16, ui::FontWeight::regular))
                     .foregroundColor(ColorPalette::brandAccessible())
                     .frame({.maxWidth = d::FrameSpec::infinity, .minHeight = 24, .alignment = d::Alignment::leading});
    // Captures a copy of the whole component, so the tap still has its node and context when this
    // value is gone.
    auto tapped = [self = *this] { self.navigateToViewMorePage(); };
    return d::vstack(d::StackSpec{d::Alignment::center, 12},
                     d::divider().frame({.height = 1, .alignment = d::Alignment::center}),
                     d::button(std::move(tapped), std::move(label)).accessibilityIdentifier("view_more"))
        .padding(ui::Edges::bottom, 12)
        .fixedSize(false, true);
}

kestrimo::UVMRoot RVLViewMoreButton::buildUvmWithInjected(const UVMView& view) {
    // Only the copy is resized: a list node with "size" 3 keeps it under the footer, while the
    // generated page's list gets 200.
    UVMView copy = view;
    copy.properties["size"] = kViewMoreSize;
    UVMView container("rvl/singleContainer", "rvl_container", {{"backgroundColor", "#f3f2f2"}},
                      regionOf(std::move(copy)));
    UVMView root("generated/view_all", "view all", {}, regionOf(std::move(container)));
    return kestrimo::UVMRoot(std::move(root), "", "", "");
}

std::optional<std::string> RVLViewMoreButton::viewMorePageReference() const {
    try {
        // The layout becomes a string here and is stored as a string value below, so a reader
        // parses twice: first the reference, then its "UEM" text.
        const std::string layout = buildUvmWithInjected(injectedView).encode();
        nlohmann::ordered_json reference;
        reference["type"] = "native__mobileHomeBuilder";
        reference["attributes"] = {{"id", "view_more"}, {"source", "dynamic"}, {"title", labelText(injectedView)}};
        reference["state"] = {{"UEM", layout}};
        return reference.dump();
    } catch (const std::exception&) {
        // A host object among the node's properties, or text that is not UTF-8: no page.
        return std::nullopt;
    }
}

void RVLViewMoreButton::navigateToViewMorePage() const {
    const auto reference = viewMorePageReference();
    if (!reference) return;
    const auto destination = tessaline::DestinationFactory::create(*reference, std::nullopt, std::nullopt);
    // Evaluated left to right, so `navigation()` is called only on a platform API that is present.
    if (!destination || !context.platformAPI || !context.platformAPI->navigation()) return;
    context.platformAPI->navigation()->go(*destination);
}

}  // namespace ravensel
