/*
 * Keeps the two typed lifetimes as text in view state and passes them on only when the button is
 * pressed. Each edit goes through sanitized() before it is stored, and the press converts both
 * texts with seconds() and hands them to the model's setTTL(). The model's own values appear only
 * as placeholders.
 */
#include "Tarvelle/Sources/DebugPlugin/Views/CacheTTLView.h"

#include "Platform/Declarative/BuildContext.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/TextField.h"
#include "Tarvelle/Sources/DebugPlugin/Model/DebugPluginModel.h"
#include "Tarvelle/Sources/Extensions/ColorHexNumber.h"
#include "Tarvelle/Sources/Extensions/StringLocalization.h"
#include "Tarvelle/Sources/Views/StyledButton.h"

namespace tarvelle {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

// A binding that applies the input rules to every text written through it.
d::Binding<std::string> sanitizing(d::Binding<std::string> text) {
    // Reads pass straight through and only writes are filtered, so the stored text holds nothing
    // but digits whatever is typed or pasted. A number pad alone would not ensure that.
    return d::Binding<std::string>([text] { return text.get(); },
                                   [text](std::string value) { text.set(CacheTTLView::sanitized(value)); });
}

d::Element ttlRow(const std::string& key, int placeholder, d::Binding<std::string> text, const std::string& identifier) {
    return d::hstack(d::StackSpec{d::Alignment::center},
                     d::text(localized(key)).lineLimit(1),
                     d::textField(std::to_string(placeholder), sanitizing(std::move(text)))
                         .keyboardType(d::KeyboardType::numberPad)
                         .frame({.maxWidth = 50})
                         .accessibilityIdentifier(identifier));
}

}  // namespace

std::string CacheTTLView::sanitized(std::string_view text) {
    std::string digits;
    for (const char character : text) {
        // Characters that are not ASCII digits are skipped rather than ending the scan, so "1a2-3"
        // becomes "123". Dropping the minus sign means no negative lifetime can be entered. Digits
        // beyond kMaxDigits are discarded, keeping the leading ones.
        if (character >= '0' && character <= '9' && digits.size() < kMaxDigits) digits.push_back(character);
    }
    return digits;
}

std::optional<std::int64_t> CacheTTLView::seconds(const std::string& text) {
    // An empty field means "no change": setTTL() skips an absent value. The test is also needed
    // because std::stoll throws on text without a number.
    if (text.empty()) return std::nullopt;
    // Expects text that has been through sanitized(). Leading zeros are harmless, as the text is
    // read in base ten: "007" gives 7.
    return std::stoll(text);
}

d::Element CacheTTLView::body(d::BuildContext& ctx) const {
    ctx.observe(debugPluginModel);
    const auto metadataTTL = ctx.state("metadataTTL", std::string());
    const auto recorddataTTL = ctx.state("recorddataTTL", std::string());
    StyledButton::Style style;
    style.backgroundColor = colorFromHex(0x0176D3, 1);
    style.borderColor = colorFromHex(0x0176D3, 1);
    style.strokeColor = ui::Color::white();
    style.leadingTrailingPadding = 8;
    // The states are read inside the lambda, so a press sends the texts as they are at that
    // moment, not as they were when the body was built. One press submits both fields, and an
    // empty one leaves its lifetime unchanged.
    const auto update = [model = debugPluginModel, metadataTTL, recorddataTTL] {
        model->setTTL(seconds(metadataTTL.get()), seconds(recorddataTTL.get()));
    };
    auto fields = d::vstack(d::StackSpec{d::Alignment::leading},
                            ttlRow("ttl-metadata", debugPluginModel->metadataTTL.get(), metadataTTL.binding(), "ttl-metadata"),
                            ttlRow("ttl-recorddata", debugPluginModel->recorddataTTL.get(), recorddataTTL.binding(),
                                   "ttl-recorddata"),
                            d::text(localized("ttl-instructions")).lineLimit(1).foregroundColor(ui::Color::gray()));
    return d::hstack(d::StackSpec{d::Alignment::center}, std::move(fields), d::spacer(),
                     d::component<StyledButton>("update-ttl", update, style))
        .padding(ui::Edges::horizontal, 14);
}

}  // namespace tarvelle
