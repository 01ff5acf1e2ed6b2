// The "nativeimage" scheme in a WebKitGTK view: an <img> of the generated page's rewritten form shows the
// bytes the binary source holds for its https address; an image the source cannot give fails to load.
#include "Corvessa/Local/NativeImageSchemeHandler.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Web/MainLoop.h"
#include "Platform/Web/WebView.h"
#include "TestSupport/TestImages.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

namespace corvessa {
namespace {

using platform::foundation::JSON;
using platform::foundation::Result;
using platform::foundation::URL;
using namespace std::chrono_literals;

// Binary data by https URL text, delivered from another thread as a download would be.
class BinarySource : public SchemeHandlerBinaryDelegate {
public:
    // Holds exactly the given addresses; a URL is looked up by its full text, query included, so
    // "logo.png" without "?v=3" would count as unknown.
    explicit BinarySource(std::map<std::string, BinaryData> items) : items_(std::move(items)) {}
    ~BinarySource() override {
        // A std::thread destroyed while still joinable ends the process, so the deliveries are
        // waited for before the members go.
        for (auto& thread : threads_) thread.join();
    }

    void schemeHandlerBinaryData(const URL& url, Completion completion) override {
        // Requests and asked() may come from different threads, so the lock covers both the list
        // of addresses and the list of threads.
        std::lock_guard lock(mutex_);
        asked_.push_back(url.absoluteString());
        auto found = items_.find(url.absoluteString());
        auto result = found == items_.end() ? Result<BinaryData>::failure(platform::foundation::makeError(
                                                  platform::foundation::GenericError("Binary data download failed!")))
                                            : Result<BinaryData>::success(found->second);
        // The thread owns its completion and a copy of the result, so the delivery reads nothing
        // of this object and needs no lock.
        threads_.emplace_back([completion = std::move(completion), result] { completion(result); });
    }

    std::vector<std::string> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, BinaryData> items_;
    std::vector<std::string> asked_;
    std::vector<std::thread> threads_;
};

// Runs `script` until it gives a string, or 30 s have passed.
JSON awaitString(platform::web::MainLoop& loop, platform::web::WebView& view, const std::string& script) {
    JSON value;
    // The outer wait repeats the script, because states.logo is undefined until the image's onload
    // or onerror has set it.
    loop.runUntil(
        [&] {
            bool answered = false;
            view.evaluateScript(script, [&](Result<JSON> result) {
                if (result.isSuccess()) value = result.value();
                answered = true;
            });
            // The answer arrives through the same loop, so the loop has to run inside the outer
            // condition too. One evaluation may take 10 s of the 30 s.
            loop.runUntil([&] { return answered; }, 10s);
            return value.is_string();
        },
        30s);
    return value;
}

TEST(NativeImageSchemeWebTests, ImageOfThePageIsServedFromTheBinarySource) {
    platform::web::MainLoop loop;
    platform::web::WebView view;
    auto source = std::make_shared<BinarySource>(std::map<std::string, BinaryData>{
        {"https://platform.example.test/file-asset/logo.png?v=3",
         BinaryData(testsupport::kTwoByThreePNG, "image/png",
                    platform::foundation::Date::fromSecondsSinceReferenceDate(1e9), true)},
    });
    auto handler = std::make_shared<NativeImageSchemeHandler>();
    handler->setBinaryDataManager(source);
    // The handler is registered before loadHTML, since the page asks for its images as soon as it
    // is parsed.
    view.setURLSchemeHandler(handler, NativeImageSchemeHandler::kScheme);

    const std::string image = R"(<img id="%s" src="nativeimage://platform.example.test/file-asset/%s"
        onload="window.states['%s'] = this.naturalWidth + 'x' + this.naturalHeight"
        onerror="window.states['%s'] = 'error'">)";
    auto tag = [&](const std::string& id, const std::string& file) {
        std::string text = image;
        for (const auto* value : {&id, &file, &id, &id}) text.replace(text.find("%s"), 2, *value);
        return text;
    };
    view.loadHTML("<html><head><script>window.states = {};</script></head><body>" + tag("logo", "logo.png?v=3") +
                      tag("missing", "missing.png") + "</body></html>",
                  *URL::fromString("https://platform.example.test/"));

    // The text is natural width, "x", natural height, which the view knows only after decoding the
    // picture; "2x3" therefore shows that the bytes arrived intact.
    EXPECT_EQ(awaitString(loop, view, "window.states && window.states.logo"), "2x3");
    EXPECT_EQ(awaitString(loop, view, "window.states && window.states.missing"), "error");
    auto asked = source->asked();
    // The two images may be asked for in either order, so the addresses are sorted; "logo.png"
    // comes before "missing.png". The exact list also shows one request per image, with the scheme
    // turned into https and the query kept.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"https://platform.example.test/file-asset/logo.png?v=3",
                                               "https://platform.example.test/file-asset/missing.png"}));
}

}  // namespace
}  // namespace corvessa
