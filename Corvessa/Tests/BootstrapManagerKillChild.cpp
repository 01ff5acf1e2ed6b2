// The child process of the kill test: downloads the application served at the given base URL into the
// encrypted file stores under the given application-data root, then promotes it and stops for good at
// the given write of the promotion, after writing "<root>/paused". The parent kills it there.
//
// Usage: BootstrapManagerKillChild <data root> <server base URL> <CA PEM file> <pause at write>
#include "Corvessa/Tests/BootstrapManagerTestSupport.h"
#include "Platform/Foundation/ApplicationData.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace {


// Counts writes once armed and never returns from the one it is told to stop at.
struct PausePoint {
    std::filesystem::path marker;
    int stopAt = 0;
    std::atomic<bool> armed{false};
    std::atomic<int> writes{0};

    void beforeWrite() {
        if (!armed || ++writes < stopAt) return;
        std::ofstream(marker) << "paused\n";
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
};

class PausingStore : public corvessa::KeyValueStore {
public:
    PausingStore(std::shared_ptr<corvessa::KeyValueStore> store, PausePoint& pause) : store_(std::move(store)), pause_(pause) {}
    std::string storeID() const override { return store_->storeID(); }
    bool isEmpty() const override { return store_->isEmpty(); }
    std::optional<std::vector<std::string>> keys() const override { return store_->keys(); }
    void setValue(const std::string& value, const std::string& key) override {
        pause_.beforeWrite();
        store_->setValue(value, key);
    }
    std::optional<std::string> value(const std::string& key) const override { return store_->value(key); }
    bool removeValue(const std::string& key) override {
        pause_.beforeWrite();
        return store_->removeValue(key);
    }
    void removeAll() override {
        pause_.beforeWrite();
        store_->removeAll();
    }
    std::int64_t count() const override { return store_->count(); }

private:
    const std::shared_ptr<corvessa::KeyValueStore> store_;
    PausePoint& pause_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: BootstrapManagerKillChild <data root> <base URL> <CA PEM file> <pause at write>\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    platform::foundation::ApplicationData::setRoot(root);
    std::stringstream pem;
    pem << std::ifstream(argv[3]).rdbuf();
    PausePoint pause;
    pause.marker = root / "paused";
    pause.stopAt = std::stoi(argv[4]);

    auto files = corvessa::testing::NetworkTestHostApp::encryptedFileStores("velmoramobileruntime/app");
    auto host = std::make_shared<corvessa::testing::NetworkTestHostApp>(pem.str(), [&files, &pause](const std::string& storeID) {
        return std::make_shared<PausingStore>(files(storeID), pause);
    });
    using namespace corvessa;
    auto configuration = BootstrapConfiguration::standard(
        VWRConfiguration(*platform::foundation::URL::fromString(argv[2]), ServerAPIVersion::v58,
                         "velmoramobileruntime/app"),
        true, 3600, false, false, false, false, false, false, false);
    corvessa::testing::MadeParts made;
    auto manager = BootstrapManager::make(host, outside::observability::InMemoryInstrumentedSession::make(),
                                          configuration, corvessa::testing::fakeParts(made));
    auto result = corvessa::testing::downloadApp(*manager);
    if (result.isFailure()) {
        std::cerr << "download failed: " << result.error()->description() << "\n";
        return 1;
    }
    pause.armed = true;
    manager->promoteCachesIfReady();
    std::cerr << "promotion ended before write " << pause.stopAt << "\n";
    return 1;
}
