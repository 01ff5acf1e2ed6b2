// The console's page of one binary data record: its URL, mime type and size, its expiry (green clock, or
// red with "(expired)" once the expiry lies before now on the dispatch clock) and, for PNG and JPEG
// records, a preview. The preview decodes only bytes that are themselves of the record's format (by
// their signature, with that format's decoder) and at most 50 megapixels: the cache holds bytes that
// script can file under any URL, so anything else shows no preview.
//
// Queue: body() runs on the main thread.
#pragma once

#include "Corvessa/Binary/BinaryData.h"
#include "Corvessa/Export.h"
#include "Platform/Declarative/Component.h"

#include <cstdint>
#include <string>

namespace corvessa {

class CORVESSA_EXPORT BinaryDataDetailView : public platform::declarative::Component {
public:
    // The largest image the preview decodes.
    static constexpr std::int64_t kMaxPreviewPixels = 50'000'000;

    BinaryDataDetailView(std::string url, BinaryData binaryData)
        : url_(std::move(url)), binaryData_(std::move(binaryData)) {}

    // Exactly "image/png" or "image/jpeg".
    bool isPreviewable() const;

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    platform::declarative::Element information() const;
    platform::declarative::Element preview() const;

    std::string url_;
    BinaryData binaryData_;
};

}  // namespace corvessa
