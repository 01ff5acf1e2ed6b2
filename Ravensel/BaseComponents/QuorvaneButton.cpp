#include "Ravensel/BaseComponents/QuorvaneButton.h"

#include "Platform/Declarative/Builders.h"
#include "Platform/UI/Image.h"
#include "Ravensel/Utilities/RavenselBundle.h"

#include <vector>

namespace ravensel {

namespace dcl = platform::declarative;
namespace ui = platform::ui;

namespace {

constexpr double kLabelFontSize = 16;
constexpr double kIconSide = 20;
constexpr double kVerticalPadding = 12;
constexpr double kHorizontalPadding = 16;
constexpr double kButtonCornerRadius = 8;

}  // namespace

QuorvaneButton::QuorvaneButton(std::shared_ptr<QuorvaneButtonViewModel> viewModel) : viewModel_(std::move(viewModel)) {}

dcl::Element QuorvaneButton::icon(const std::optional<std::string>& name) {
    // A name the bundle lacks shows no image; its frame stays.
    return dcl::image(ui::Image::named(*name, ravenselBundle()).value_or(ui::Image()))
        .frame({.width = kIconSide, .height = kIconSide, .alignment = dcl::Alignment::center});
}

dcl::Element QuorvaneButton::label() const {
    const auto& model = *viewModel_;
    std::vector<dcl::Element> row;
    if (model.leadingIcon) row.push_back(icon(model.leadingIcon));
    row.push_back(dcl::text(model.label).font(ui::Font::system(kLabelFontSize, ui::FontWeight::semibold)));
    if (model.trailingIcon) row.push_back(icon(model.trailingIcon));

    auto content = dcl::stack(dcl::ElementKind::hstack, {dcl::Alignment::center, std::nullopt}, std::move(row))
                       .padding(ui::Edges::vertical, kVerticalPadding)
                       .padding(ui::Edges::horizontal, kHorizontalPadding);
    // A width of zero or less is no frame: the button keeps its content's width.
    if (model.fixedWidth && *model.fixedWidth > 0) {
        content.frame({.width = static_cast<double>(*model.fixedWidth), .alignment = dcl::Alignment::center});
    }
    return std::move(content)
        .foregroundColor(foregroundColor(model.style))
        .background(backgroundColor(model.style))
        .clipShape(dcl::roundedRectangle(kButtonCornerRadius, dcl::CornerStyle::continuous), true)
        .overlay(dcl::roundedRectangle(kButtonCornerRadius, dcl::CornerStyle::continuous)
                     .stroke({.color = borderColor(model.style), .lineWidth = 1}));
}

dcl::Element QuorvaneButton::body(dcl::BuildContext&) const {
    auto tapped = [model = viewModel_] {
        if (model->handler) model->handler->handleButtonTap(model->id, model->name, model->properties);
    };
    return dcl::button(std::move(tapped), label())
        .buttonStyle(dcl::BuiltinButtonStyle::plain)
        .accessibilityIdentifier("button");
}

}  // namespace ravensel
