/*
 * Runs one paged read as a chain of asynchronous steps. read() creates a PageChain and starts
 * request(); each answer hops onto the chain's serial queue and enters take(), which stores the
 * page and then asks for the next one, finishes with the merged model or fails. Pages and seen
 * tokens are touched on that queue only, so they need no lock. Every ending goes through finish().
 */
#include "Quintarel/Classes/Network/PackletPager.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Quintarel/Classes/Network/PackletRequestExecutor.h"
#include "Quintarel/Classes/Presentation/Download/QuintarelError.h"
#include "Quintarel/Classes/Services/PackletDataService.h"

#include <set>
#include <string>
#include <vector>

namespace quintarel {

namespace {

// The state of one read; lives on the read's queue.
struct PageChain : std::enable_shared_from_this<PageChain> {
    std::shared_ptr<tessaline::Network> network;
    PackletPager::Completion completion;
    std::shared_ptr<platform::dispatch::DispatchQueue> queue =
        platform::dispatch::DispatchQueue::makeSerial("PackletPager.queue");
    std::vector<std::shared_ptr<PackletModel>> pages;
    std::set<std::string> seenTokens;

    void request(std::optional<std::string> relayToken) {
        PackletRequestExecutor::getPackletItems(
            network, relayToken,
            false, [self = shared_from_this()](std::optional<platform::foundation::Data> data,
                                               platform::foundation::ErrorPtr error) {
                self->queue->async([self, data = std::move(data), error = std::move(error)] {
                    self->take(data, error);
                });
            });
    }

    void take(const std::optional<platform::foundation::Data>& data, const platform::foundation::ErrorPtr& error) {
        if (error) return finish(nullptr, error);
        std::shared_ptr<PackletModel> page = PackletDataService::jsonDecode(*data);
        if (!page) return fail();
        // Stored before the token is checked, so the page count below includes this page.
        pages.push_back(page);
        const std::optional<std::string>& token = page->relayToken();
        if (!token) return finish(mergedPages(), nullptr);
        // Tokens A, B, A fail at the third page, which would otherwise loop for ever. The 10000th
        // page is accepted only if it has no token, since a token would mean one more page.
        if (!seenTokens.insert(*token).second || pages.size() >= PackletPager::kMaxPages) return fail();
        request(*token);
    }

    // The first page takes in all the pages after it at once, at about the cost of reading them.
    std::shared_ptr<PackletModel> mergedPages() {
        // The pointers are borrowed from `pages`, which keeps the models alive through the merge.
        // take() has stored at least one page by now, so size() - 1 cannot wrap; with three pages
        // the list holds the second and third.
        std::vector<PackletModel*> later;
        later.reserve(pages.size() - 1);
        for (std::size_t i = 1; i < pages.size(); ++i) later.push_back(pages[i].get());
        pages.front()->mergeLaterPages(later);
        return pages.front();
    }

    void fail() { finish(nullptr, platform::foundation::makeError(QuintarelError::unknown())); }

    void finish(std::shared_ptr<PackletModel> model, platform::foundation::ErrorPtr error) {
        // Moving the completion out lets its captures go when this call ends, even if the chain
        // lives longer. It also means that finish() may run only once per read.
        PackletPager::Completion done = std::move(completion);
        pages.clear();
        done(std::move(model), std::move(error));
    }
};

}  // namespace

void PackletPager::read(std::shared_ptr<tessaline::Network> network, Completion completion) {
    auto chain = std::make_shared<PageChain>();
    chain->network = std::move(network);
    chain->completion = std::move(completion);
    if (!chain->network) {
        // The failure goes through the queue too, so the completion is not called from inside
        // read().
        chain->queue->async([chain] { chain->fail(); });
        return;
    }
    chain->queue->async([chain] { chain->request(std::nullopt); });
}

}  // namespace quintarel
