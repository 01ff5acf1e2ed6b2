// Where the primer keeps the merged priming-records list ("packletItems" in the platform cache) and how
// it reads a page or the cached copy.
//
// Thread safety: stateless.
#pragma once

#include "Platform/Foundation/Data.h"
#include "Quintarel/Classes/Domain/Models/PackletModel.h"
#include "Quintarel/Export.h"

#include <memory>

namespace quintarel {

class QUINTAREL_EXPORT PackletDataService {
public:
    static constexpr const char* cacheKey = "packletItems";

    // The model in `data`, or nothing when the data is not such a model (the reason is dropped).
    static std::shared_ptr<PackletModel> jsonDecode(const platform::foundation::Data& data);
};

}  // namespace quintarel
