/*
 * Lays out one cached record as a column of labelled facts with an image preview beneath. body
 * joins information, which reads the clock and formats the fields, with preview, which decodes the
 * bytes each time it is built. A record that fails the type check or the decoding gives an empty
 * preview, and the facts still show.
 */
#include "Corvessa/Console/Views/BinaryDataDetailView.h"

#include "Corvessa/Common/VSDKFormatters.h"
#include "Corvessa/Console/Views/CorvessaBundle.h"
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/DataModifiers.h"
#include "Platform/Declarative/Label.h"
#include "Platform/Declarative/Navigation.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Foundation/FormatFiller.h"
#include "Platform/UI/ImageCodec.h"

namespace corvessa {

namespace d = platform::declarative;
namespace ui = platform::ui;

namespace {

// The line of the record's type and size: the interpolated key "%@ %@" of the console's table, filled.
std::string typeAndSize(const std::string& mimeType, const std::string& size) {
    // The values fill the placeholders in order: with the pattern unchanged by the table,
    // "image/png" and "12 KB" give "image/png 12 KB".
    return platform::foundation::fillFormat(consoleString("%@ %@"), {mimeType, size});
}

d::Element tintedLabel(std::string title, const char* symbol, ui::SystemColor tint) {
    return d::label(std::move(title), ui::Image::system(symbol).withTint(ui::Color::system(tint)));
}

}  // namespace

bool BinaryDataDetailView::isPreviewable() const {
    // The comparison is exact, so "IMAGE/PNG" or a type followed by parameters gets no preview.
    return binaryData_.mimeType == "image/png" || binaryData_.mimeType == "image/jpeg";
}

d::Element BinaryDataDetailView::information() const {
    // One reading of the clock decides both the tint and the marker, so the two cannot disagree.
    const bool expired = binaryData_.isExpired(platform::dispatch::currentClock().now());
    // The marker is built in both cases and made invisible with opacity 0, so it stays part of the
    // row even for a record that has not expired.
    auto expiry = d::hstack({},
                            tintedLabel(VSDKFormatters::dateTime(binaryData_.expiryDate), "clock.fill",
                                        expired ? ui::SystemColor::red : ui::SystemColor::green),
                            d::text(consoleString("(expired)"))
                                .foregroundColor(ui::Color::system(ui::SystemColor::red))
                                .opacity(expired ? 1 : 0));
    return d::vstack({d::Alignment::leading}, tintedLabel(url_, "link.circle.fill", ui::SystemColor::blue),
                     d::divider(),
                     tintedLabel(typeAndSize(binaryData_.mimeType, binaryData_.size), "info.circle.fill",
                                 ui::SystemColor::purple),
                     d::divider(), std::move(expiry))
        .frame({.maxWidth = d::FrameSpec::infinity, .alignment = d::Alignment::leading})
        .padding();
}

d::Element BinaryDataDetailView::preview() const {
    if (!isPreviewable()) return d::empty();
    // The check above leaves two types, so whatever is not PNG is JPEG here.
    const auto format = binaryData_.mimeType == "image/png" ? ui::ImageFormat::png : ui::ImageFormat::jpeg;
    // An image of 10,000 by 5,000 has 50,000,000 pixels and just meets the limit; one more row
    // exceeds it.
    auto decoded = ui::ImageCodec::decode(binaryData_.data, format, kMaxPreviewPixels);
    if (!decoded) return d::empty();
    return d::image(*decoded).resizable().aspectRatio(std::nullopt, d::ContentMode::fit).padding();
}

d::Element BinaryDataDetailView::body(d::BuildContext&) const {
    return d::vstack({}, information(), preview(), d::spacer())
        .navigationTitle(consoleString("Data Details"), d::TitleDisplayMode::inlineMode)
        .tint(ui::Color::system(ui::SystemColor::primary));
}

}  // namespace corvessa
