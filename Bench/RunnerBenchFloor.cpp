// RunnerBench's floor program: the least work that ends where a start of the entry ends (its first tab
// screen: the runtime downloaded or read and its worker up; the first tab is a native screen and waits for
// no web page), in a fresh process started the same way, so the floor pays a process start too. RunnerBench
// times it from its start to the line it prints; the line gives the parts' times.
// - cold: the HTTPS requests of a cold start replayed in order with Platform/Net, one after the
//   other over one session; then the worker's script texts evaluated in a bare script context.
// - warm: every value of the runtime's stores under the data root read through TestSupport/Host's
//   EncryptedFileKeyValueStore; then the same bare worker boot.
// It loads only the libraries it calls into: no web engine.
// Usage: RunnerBenchFloor --inputs FILE --mode cold|warm [--data-root DIR]
// Prints "floor: replay=<s>s stores=<s>s script=<s>s requests=<n> values=<n>" and exits 0, or prints
// "floor failed: <error>" and exits 1.
#include "Bench/BareWorkerScript.h"
#include "Bench/BenchTiming.h"
#include "Bench/PlainSession.h"
#include "Bench/RunnerFloorInputs.h"
#include "Bench/StoreReadFloor.h"
#include "Gallowin/Domain/Runtime/GallowinApp.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Foundation/PercentEncoding.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using bench::secondsSince;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kRequestLimit{60};

struct Arguments {
    std::filesystem::path inputs;
    std::string mode;
    std::filesystem::path dataRoot;
};

struct Parts {
    double replay = 0;
    double stores = 0;
    double script = 0;
    std::size_t requests = 0;
    std::size_t values = 0;
};

// Each request in order, each waited for before the next.
double replay(const bench::RunnerFloorInputs& inputs) {
    const auto start = Clock::now();
    auto session = bench::plainSession(inputs.certificateAuthorityPEM);
    const std::string base = inputs.serverBaseURL.substr(0, inputs.serverBaseURL.size() - 1);  // no final "/"
    for (const auto& request : inputs.requests) {
        const auto url = platform::foundation::URL::fromString(base + request.target);
        if (!url) throw std::runtime_error("not a URL: " + request.target);
        platform::foundation::URLRequest sent(*url);
        sent.setHTTPMethod(request.method);
        for (const auto& [name, value] : request.headers) sent.addValue(value, name);
        if (!request.body.empty()) sent.setHTTPBody(request.body);
        bench::sendAndWait(*session, std::move(sent), kRequestLimit);
    }
    return secondsSince(start);
}

// The ids of the runtime's stores under the current data root: the SDK's file stores (escaped file names
// ending in ".kvs") named as the host names them.
std::vector<std::string> runtimeStoreIDs() {
    const auto folder = platform::foundation::ApplicationData::root() / "QuorvaneSDK" / "KeyValueStores";
    const auto prefix = corvessa::testing::EncryptedFileKeyValueStore::fileStoreName(gallowin::GallowinApp::appName, "");
    std::vector<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".kvs") continue;
        const auto name = platform::foundation::percentDecode(entry.path().stem().string());
        if (name && name->starts_with(prefix)) ids.push_back(name->substr(prefix.size()));
    }
    return ids;
}

// Every value of the runtime's stores; answers how many values were read.
std::size_t readStores() {
    const auto keys = bench::storeKeys(gallowin::GallowinApp::appName, runtimeStoreIDs());
    const auto bytes = bench::readEveryValue(gallowin::GallowinApp::appName, keys);
    if (bytes == 0) throw std::runtime_error("the runtime's stores are empty");
    std::size_t values = 0;
    for (const auto& [id, storeKeys] : keys) values += storeKeys.size();
    return values;
}

Parts run(const Arguments& arguments) {
    const auto inputs = bench::RunnerFloorInputs::read(arguments.inputs);
    Parts parts;
    if (arguments.mode == "cold") {
        parts.replay = replay(inputs);
        parts.requests = inputs.requests.size();
    } else {
        platform::foundation::ApplicationData::setRoot(arguments.dataRoot);
        const auto start = Clock::now();
        parts.values = readStores();
        parts.stores = secondsSince(start);
    }
    parts.script = bench::evaluateInBareContext(inputs.worker);
    return parts;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    for (int index = 1; index + 1 < argc; index += 2) {
        const std::string option = argv[index];
        if (option == "--inputs") arguments.inputs = argv[index + 1];
        if (option == "--mode") arguments.mode = argv[index + 1];
        if (option == "--data-root") arguments.dataRoot = argv[index + 1];
    }
    if (arguments.inputs.empty() || (arguments.mode != "cold" && arguments.mode != "warm") ||
        (arguments.mode == "warm" && arguments.dataRoot.empty())) {
        std::fprintf(stderr, "usage: RunnerBenchFloor --inputs FILE --mode cold|warm [--data-root DIR]\n");
        return 2;
    }
    try {
        const auto parts = run(arguments);
        std::printf("floor: replay=%.3fs stores=%.3fs script=%.3fs requests=%zu values=%zu\n", parts.replay,
                    parts.stores, parts.script, parts.requests, parts.values);
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& error) {
        std::printf("floor failed: %s\n", error.what());
        std::fflush(stdout);
        return 1;
    }
}
