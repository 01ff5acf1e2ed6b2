// A row of the console's "Insight" section naming a cache: its title with a cylinder symbol and a badge
// holding its entry count.
//
// Queue: body() runs on the main thread.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Declarative/Component.h"

#include <cstdint>
#include <string>

namespace corvessa {

class CORVESSA_EXPORT CacheRow : public platform::declarative::Component {
public:
    CacheRow(std::string title, std::int64_t cacheCount) : title_(std::move(title)), cacheCount_(cacheCount) {}

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    std::string title_;
    std::int64_t cacheCount_;
};

}  // namespace corvessa
