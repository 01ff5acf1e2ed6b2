// Reads the whole priming-records list of one sync: the first page without a token, then each page by
// the token of the page before, and merges them into one model (each page takes in the merged pages
// after it, so the result carries the first page's token).
//
// Paging is a loop: each next page is asked from the pager's queue, never from inside the previous
// answer. It ends with QuintarelError::unknown when there is no network, a page does not decode, a
// token comes back that was seen before in this read, or more than kMaxPages pages come; a network
// error ends it with that error unchanged.
//
// Thread safety: `read` may be called from any thread; each read runs on its own serial queue and calls
// its completion exactly once, on that queue.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Quintarel/Classes/Domain/Models/PackletModel.h"
#include "Quintarel/Export.h"
#include "Tessaline/Network.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace quintarel {

class QUINTAREL_EXPORT PackletPager {
public:
    static constexpr std::size_t kMaxPages = 10000;

    // The merged model, or no model and the error that ended the read.
    using Completion = std::function<void(std::shared_ptr<PackletModel>, platform::foundation::ErrorPtr)>;

    static void read(std::shared_ptr<tessaline::Network> network, Completion completion);
};

}  // namespace quintarel
