#include "Ravensel/BaseComponents/QuorvaneConversationText.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/LabelLookup.h"
#include "Ravensel/Extensions/Palette.h"
#include "Ravensel/Utilities/RavenselBundle.h"

namespace ravensel {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

// The blanks before the user's text, a key of the host's table so that a host may change them.
constexpr const char* kQuoteIndent = "       ";

d::Element userText(const std::string& input) {
    const auto indent = platform::foundation::textOf(*platform::foundation::Bundle::main(), kQuoteIndent).value_or(kQuoteIndent);
    auto glyph = ui::Image::named("conversation_text_quote", ravenselBundle()).value_or(ui::Image());
    return d::zstack(d::Alignment::topLeading,
                     d::image(glyph).resizable().frame({.width = 20, .height = 20}).padding(0),
                     d::text(indent + input)
                         .foregroundColor(ColorPalette::paletteNeutral10())
                         .font(ui::Font::system(14, ui::FontWeight::regular))
                         .lineSpacing(2)
                         .padding(ui::Edges::top, 2)
                         .accessibilityIdentifier("user_text"))
        .padding(0);
}

}  // namespace

d::Element QuorvaneConversationText::body(d::BuildContext& ctx) const {
    ctx.observe(viewModel);
    const auto output = viewModel->outputText.get();
    const auto input = viewModel->inputText.get();
    if (!output && !input) return d::empty();
    std::vector<d::Element> lines;
    if (output) {
        lines.push_back(d::text(*output)
                            .foregroundColor(ColorPalette::paletteNeutral30())
                            .font(ui::Font::system(16, ui::FontWeight::regular))
                            .padding(0)
                            .accessibilityIdentifier("assistant_text"));
    }
    if (input) lines.push_back(userText(*input));
    return d::vstack(d::StackSpec{d::Alignment::leading, 8}, std::move(lines))
        .frame({.maxWidth = d::FrameSpec::infinity, .alignment = d::Alignment::topLeading})
        .padding(12)
        .background(ui::Color::white())
        .clipShape(d::roundedRectangle(8, d::CornerStyle::continuous))
        .accessibilityElement(d::ChildBehavior::contain)
        .accessibilityIdentifier("conversation_text");
}

}  // namespace ravensel
