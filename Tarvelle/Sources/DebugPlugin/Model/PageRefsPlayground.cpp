/*
 * Turns the typed text into a PageRefsParse and answers the screen from the last stored outcome.
 * Because parsing hops to a serial queue and back to the main queue, that outcome can lag behind
 * the text. canPrime() and canNavigate() test the same conditions under which primeablePageRefs()
 * and navigablePageRef() return instead of throwing.
 */
#include "Tarvelle/Sources/DebugPlugin/Model/PageRefsPlayground.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/JSON.h"

namespace tarvelle {

PageRefsParse PageRefsParse::of(const std::string& text) {
    try {
        const auto json = platform::foundation::parseJSONOrThrow(text);
        try {
            // A failed array read is swallowed so that the single read gets its turn. `[]`
            // succeeds here with an empty list, which canPrime() accepts and canNavigate()
            // refuses. Malformed JSON has already thrown above and skips both reads.
            return PageRefsParse{json.get<std::vector<corvessa::PageRef>>(), ""};
        } catch (const std::exception&) {}
        return PageRefsParse{std::vector{json.get<corvessa::PageRef>()}, ""};
    } catch (const std::exception& error) {
        return PageRefsParse{std::nullopt, error.what()};
    }
}

std::shared_ptr<PageRefsPlayground> PageRefsPlayground::make() {
    std::shared_ptr<PageRefsPlayground> playground(new PageRefsPlayground());
    std::weak_ptr<PageRefsPlayground> weakPlayground = playground;
    auto queue = playground->parsingQueue_;
    // The playground owns this subscription, so a strong capture would form a cycle and keep it
    // alive for good. The queue is captured on its own, letting the sink run without locking the
    // playground.
    playground->parseChain_ = playground->pageRefText.publisher().sink([weakPlayground, queue](const std::string& text) {
        // The serial queue parses in order and the main queue stores in order.
        queue->async([weakPlayground, text] {
            auto parsed = PageRefsParse::of(text);
            platform::dispatch::DispatchQueue::main()->async([weakPlayground, parsed = std::move(parsed)] {
                if (const auto self = weakPlayground.lock()) self->pageRefs.set(parsed);
            });
        });
    });
    return playground;
}

PageRefsPlayground::PageRefsPlayground()
    : parsingQueue_(platform::dispatch::DispatchQueue::makeSerial(kQueueLabel)) {}

std::vector<corvessa::PageRef> PageRefsPlayground::primeablePageRefs() const {
    const auto parsed = pageRefs.get();
    if (!parsed.pageRefs) throw platform::foundation::GenericError(parsed.error);
    return *parsed.pageRefs;
}

corvessa::PageRef PageRefsPlayground::navigablePageRef() const {
    // A stored parse failure is thrown from this call, so the size test below sees only successful
    // parses, including the initial empty list.
    const auto list = primeablePageRefs();
    if (list.size() != 1) throw platform::foundation::GenericError("Expected exactly one page reference");
    return list.front();
}

std::string PageRefsPlayground::parseError() const { return pageRefs.get().error; }

bool PageRefsPlayground::canPrime() const { return pageRefs.get().pageRefs.has_value(); }

bool PageRefsPlayground::canNavigate() const {
    const auto parsed = pageRefs.get();
    return parsed.pageRefs && parsed.pageRefs->size() == 1;
}

}  // namespace tarvelle
