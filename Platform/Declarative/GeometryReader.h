// The geometry reader: content made from the size the reader is given and the safe-area insets.
//
// The reader's size is the one the driver measured for it (Driver::setMeasuredSize), else its fixed frame,
// else zero; the host builds the content again when a measured size changes.
// A reader inside a background or overlay gets the size of the element it decorates; the host reads it
// only for the preferences it reports (PreferenceKey.h).
//
// Thread safety: values; any thread. The content function runs on the main thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Export.h"
#include "Platform/UI/Geometry.h"

#include <functional>

namespace platform::declarative {

struct GeometryProxy {
    ui::Size size{};
    ui::EdgeInsets safeAreaInsets{};
};

struct GeometryReaderSpec {
    std::function<Element(const GeometryProxy&)> content;
};

PLATFORM_DECLARATIVE_EXPORT Element geometryReader(std::function<Element(const GeometryProxy&)> content);

}  // namespace platform::declarative
