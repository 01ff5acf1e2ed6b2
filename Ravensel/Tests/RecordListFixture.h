// A record list node hosted as a page shows it: the list node (a "test/row" row template unless the node
// brings its own region) rendered through UVMMap with the scripted provider and, with `withServer`, the
// quick action service against the local platform server.
#pragma once

#include "Platform/Declarative/InputModifiers.h"
#include "Ravensel/Mapper/UVMMap.h"
#include "Ravensel/Tests/ListTestSupport.h"
#include "Ravensel/Tests/RenderFixture.h"

#include <memory>
#include <string>

namespace ravensel::testing {

class RecordListFixture : public RenderFixture {
protected:
    explicit RecordListFixture(bool withServer = true) {
        if (withServer) server.start();
        platform = std::make_unique<ListPlatform>(withServer ? &server : nullptr);
    }
    ~RecordListFixture() override {
        platform.reset();
        server.stop();
    }

    // The list node with `properties` (JSON text) and the "test/row" template.
    static std::string listNode(const std::string& properties, const std::string& definition = "rvl/list") {
        return R"({"definition": ")" + definition + R"(", "properties": )" + properties +
               R"(, "regions": {"components": {"components": [{"definition": "test/row"}]}}})";
    }

    // Shows `nodeJSON` with `rows` in the provider and waits until its first load has published.
    platform::declarative::Driver& showList(const std::string& nodeJSON, std::vector<Row> rows,
                                            kestrimo::FreeJSONObject contextProperties = {}) {
        provider->answerAll(rows);
        auto& shown = showNode(nodeJSON, std::move(contextProperties));
        awaitLoads(1);
        return shown;
    }

    platform::declarative::Driver& showNode(const std::string& nodeJSON, kestrimo::FreeJSONObject contextProperties = {}) {
        ComponentContext context(std::nullopt, provider, platform->api, nullptr, std::nullopt,
                                 std::move(contextProperties), LoadingContext::initialLoad, "transaction-1");
        return show(platform::declarative::component<UVMMap>(node(nodeJSON), std::move(context)));
    }

    void awaitLoads(std::size_t count) {
        waitFor([&] { return componentLoads(*platform->instrumentation).size() >= count; }, "list loads");
        driver->settle();
    }

    // The list rows (the elements that carry the swipe actions), in order.
    std::vector<platform::declarative::ElementHandle> listRows() const {
        std::vector<platform::declarative::ElementHandle> rows;
        for (auto handle : driver->findAll("row")) {
            while (handle.element().modifiersOf<platform::declarative::SwipeActions>().empty()) handle = handle.parent();
            rows.push_back(handle);
        }
        return rows;
    }

    std::vector<std::string> rowTexts() const {
        std::vector<std::string> texts;
        for (const auto& row : driver->findAll("row")) texts.push_back(driver->text(row));
        return texts;
    }

    testsupport::PlatformServer server;
    std::shared_ptr<ScriptedListProvider> provider = std::make_shared<ScriptedListProvider>();
    std::unique_ptr<ListPlatform> platform;
};

}  // namespace ravensel::testing
