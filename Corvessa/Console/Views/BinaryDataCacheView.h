// The console's browser of the binary data cache ("BinaryCache"): one row per decodable record, keys in
// canonical order, each opening BinaryDataDetailView with the record as it was read. A store that is
// empty shows "Cache is empty." alone; a store whose records all fail to decode shows the title over an
// empty list. The store is read each time the screen content is built; nothing is written.
//
// Queue: body() runs on the main thread; the store reads are synchronous there.
#pragma once

#include "Corvessa/Binary/BinaryData.h"
#include "Corvessa/Common/KeyValueStore.h"
#include "Corvessa/Export.h"
#include "Platform/Declarative/Component.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace corvessa {

class CORVESSA_EXPORT BinaryDataCacheView : public platform::declarative::Component {
public:
    // REQUIRES: `cache` is not null.
    explicit BinaryDataCacheView(std::shared_ptr<KeyValueStore> cache) : cache_(std::move(cache)) {}

    // (key, record) of every key whose value decodes as a BinaryData record, keys in canonical order.
    std::vector<std::pair<std::string, BinaryData>> dataItems() const;

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    std::shared_ptr<KeyValueStore> cache_;
};

}  // namespace corvessa
