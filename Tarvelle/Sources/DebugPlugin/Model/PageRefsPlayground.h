// The page-reference playground's parser: every value of `pageRefText` (the present one when made, then
// each new one) is parsed on the serial queue "com.quorvane.vmr.PageRefProcessing" as an array of page
// references, else as one; the outcome is stored in `pageRefs` on the main queue, in the order of the
// text changes. Until the first outcome arrives `pageRefs` holds an empty list.
//
// Thread safety: `pageRefText` is written and everything is read on the main thread.
#pragma once

#include "Corvessa/MHC/PageRef.h"
#include "Platform/Reactive/AnyCancellable.h"
#include "Platform/Reactive/ObservableObject.h"
#include "Platform/Reactive/Published.h"
#include "Tarvelle/Export.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::dispatch {
class DispatchQueue;
}

namespace tarvelle {

// The outcome of one parse: the page references, or the JSON reader's failure text.
struct TARVELLE_EXPORT PageRefsParse {
    std::optional<std::vector<corvessa::PageRef>> pageRefs;
    std::string error;

    bool operator==(const PageRefsParse&) const = default;
    // `text` read as an array of page references, else as one; the failure is that of the single read.
    static PageRefsParse of(const std::string& text);
};

class TARVELLE_EXPORT PageRefsPlayground : public platform::reactive::ObservableObject {
public:
    static constexpr const char* kQueueLabel = "com.quorvane.vmr.PageRefProcessing";

    // A playground with an empty text whose parse chain is wired.
    static std::shared_ptr<PageRefsPlayground> make();
    PageRefsPlayground(const PageRefsPlayground&) = delete;
    PageRefsPlayground& operator=(const PageRefsPlayground&) = delete;

    platform::reactive::Published<std::string> pageRefText{*this, ""};
    platform::reactive::Published<PageRefsParse> pageRefs{*this, PageRefsParse{std::vector<corvessa::PageRef>{}, ""}};

    // Replaces the text, which starts a parse.
    void setDefaults(const std::string& pageRefJson) { pageRefText.set(pageRefJson); }
    // The parsed list; throws platform::foundation::GenericError with the stored failure.
    std::vector<corvessa::PageRef> primeablePageRefs() const;
    // The one parsed page reference; throws GenericError with the stored failure (or when there is not
    // exactly one).
    corvessa::PageRef navigablePageRef() const;
    // The empty text after a successful parse, else the failure's description.
    std::string parseError() const;
    bool canPrime() const;
    bool canNavigate() const;

private:
    PageRefsPlayground();

    const std::shared_ptr<platform::dispatch::DispatchQueue> parsingQueue_;
    platform::reactive::AnyCancellable parseChain_;
};

}  // namespace tarvelle
