// RunnerBench's floor program: the least work that ends where a start of the entry ends (its first tab
// screen: the runtime downloaded or read and its worker up; the first tab is a native screen and waits for
// no web page), in a fresh process started the same way and as the entry starts (a ProgramRun), so
// the floor pays a process start too. RunnerBench times it from its start to the line it prints; the line
// gives the parts' times.
// - cold: the HTTPS requests of a cold start replayed with Platform/Net over one session, as the start sent
//   them: each once every request whose answer the start had before sending it has its answer here, so the
//   requests the start sent while others were in flight go at once beside them (the least program cannot
//   send a request before the answer it may need, and need not wait for any other); then the bodies of the
//   runtime's downloads among them (its "/vwr/" targets) kept in a new encrypted file store of the host's
//   kind under a new data root beside --record-store, the writes deferred and made durable together at the
//   end (a download must survive a crash); then a new record store's database made at --record-store as the
//   service manager makes its store (SQLCipher keyed with a key and a salt, so its key is derived; WAL; the
//   store's schema); then the worker's script texts evaluated in a bare script context.
// - warm: the HTTPS requests of a warm start (its login among them) replayed the same way; then the values
//   the warm start read of the runtime's stores under the data root, read through TestSupport/Host's
//   EncryptedFileKeyValueStore; then the database the cold floor made opened again with its key (the key
//   derived again) and its schema read; then the same bare worker boot.
// The parts run one after the other. It loads only the libraries it calls into: no web engine.
// Usage: RunnerBenchFloor --inputs FILE --mode cold|warm --record-store FILE [--data-root DIR]
// Prints "floor: replay=<s>s stores=<s>s recordstore=<s>s script=<s>s requests=<n> values=<n>" (stores and
// values: the downloads kept when cold, the values read when warm) and exits 0,
// or prints "floor failed: <error>" and exits 1.
#include "Bench/BareWorkerScript.h"
#include "Bench/BenchTiming.h"
#include "Bench/PlainSession.h"
#include "Bench/RunnerFloorInputs.h"
#include "Dastrel/Sources/SqliteStore/Migrations.h"
#include "Gallowin/Domain/Runtime/GallowinApp.h"
#include "Platform/Foundation/ApplicationData.h"
#include "Platform/Program/ProgramRun.h"
#include "TestSupport/Host/EncryptedFileKeyValueStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using bench::secondsSince;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kRequestLimit{60};

struct Arguments {
    std::filesystem::path inputs;
    std::string mode;
    std::filesystem::path dataRoot;
    std::filesystem::path recordStore;
};

struct Parts {
    double replay = 0;
    double stores = 0;
    double recordStore = 0;
    double script = 0;
    std::size_t requests = 0;
    std::size_t values = 0;
};

// The requests sent over one session as the start sent them (above); answers the bodies of the runtime's
// downloads among them (its "/vwr/" targets) by target.
std::vector<std::pair<std::string, std::string>> replay(const std::vector<bench::ReplayRequest>& requests,
                                                        const bench::RunnerFloorInputs& inputs) {
    auto session = bench::plainSession(inputs.certificateAuthorityPEM);
    const std::string base = inputs.serverBaseURL.substr(0, inputs.serverBaseURL.size() - 1);  // no final "/"
    std::vector<std::future<platform::foundation::Result<platform::net::Response>>> answers;
    std::vector<std::optional<platform::net::Response>> responses(requests.size());
    const auto await = [&](std::size_t index) -> platform::net::Response& {
        if (!responses[index]) responses[index] = bench::awaitResponse(answers[index], kRequestLimit);
        return *responses[index];
    };
    for (std::size_t index = 0; index < requests.size(); ++index) {
        const auto& request = requests[index];
        for (std::size_t earlier = 0; earlier < index; ++earlier) {
            if (requests[earlier].answeredBefore(request)) await(earlier);
        }
        const auto url = platform::foundation::URL::fromString(base + request.target);
        if (!url) throw std::runtime_error("not a URL: " + request.target);
        platform::foundation::URLRequest sent(*url);
        sent.setHTTPMethod(request.method);
        for (const auto& [name, value] : request.headers) sent.addValue(value, name);
        if (!request.body.empty()) sent.setHTTPBody(request.body);
        answers.push_back(bench::send(*session, std::move(sent)));
    }
    std::vector<std::pair<std::string, std::string>> downloads;
    for (std::size_t index = 0; index < requests.size(); ++index) {
        auto& response = await(index);
        if (requests[index].target.starts_with("/vwr/")) {
            downloads.emplace_back(requests[index].target, std::move(response.body));
        }
    }
    return downloads;
}

// The downloads kept in a new encrypted file store under a new data root `root`, made durable together.
void keepDurably(const std::filesystem::path& root, const std::vector<std::pair<std::string, std::string>>& downloads) {
    std::filesystem::remove_all(root);
    platform::foundation::ApplicationData::setRoot(root);
    corvessa::testing::EncryptedFileKeyValueStore store(gallowin::GallowinApp::appName, "downloaded");
    store.deferDurability();
    for (const auto& [target, body] : downloads) store.setValue(body, target);
    if (!store.makeDurable()) throw std::runtime_error("the downloads could not be made durable");
}

// The values the warm start read of the runtime's stores; answers how many were read. Throws
// std::runtime_error when one is missing.
std::size_t readStores(const std::vector<bench::StoreKeys>& reads) {
    std::size_t values = 0;
    for (const auto& [storeID, keys] : reads) {
        corvessa::testing::EncryptedFileKeyValueStore store(gallowin::GallowinApp::appName, storeID);
        for (const auto& key : keys) {
            if (!store.value(key)) throw std::runtime_error("the store " + storeID + " holds no value under " + key);
            ++values;
        }
    }
    return values;
}

void check(int code, sqlite3* db) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// Opens (`create`: makes anew) the record store's database at `file` keyed as the service manager keys its
// store, with its journal settings; a new one gets the store's schema, an existing one has its schema read.
// Answers the seconds it took.
double openRecordStore(const std::filesystem::path& file, bool create) {
    const std::string key(32, '\x5A');
    const auto start = Clock::now();
    if (create) {
        for (const auto* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
        std::filesystem::create_directories(file.parent_path());
    }
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr), db);
    try {
        check(sqlite3_key(db, key.data(), static_cast<int>(key.size())), db);
        check(sqlite3_exec(db, "PRAGMA cipher_plaintext_header_size = 32", nullptr, nullptr, nullptr), db);
        check(sqlite3_exec(db, "PRAGMA cipher_salt = \"x'11111111111111111111111111111111'\"", nullptr, nullptr,
                           nullptr),
              db);
        check(sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr), db);
        if (create) {
            for (const auto& [version, statements] : dastrel::MIGRATIONS()) {
                for (const auto& sql : statements) check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db);
            }
        } else {
            check(sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), db);
        }
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
    return secondsSince(start);
}

Parts run(const Arguments& arguments) {
    const auto inputs = bench::RunnerFloorInputs::read(arguments.inputs);
    Parts parts;
    const bool cold = arguments.mode == "cold";
    const auto& recorded = cold ? inputs.cold : inputs.warm;
    if (!cold) platform::foundation::ApplicationData::setRoot(arguments.dataRoot);
    auto start = Clock::now();
    const auto downloads = replay(recorded.requests, inputs);
    parts.replay = secondsSince(start);
    parts.requests = recorded.requests.size();
    start = Clock::now();
    if (cold) {
        keepDurably(arguments.recordStore.parent_path() / "data-root", downloads);
        parts.values = downloads.size();
    } else {
        parts.values = readStores(recorded.reads);
    }
    parts.stores = secondsSince(start);
    parts.recordStore = openRecordStore(arguments.recordStore, cold);
    parts.script = bench::evaluateInBareContext(inputs.worker);
    return parts;
}

}  // namespace

int main(int argc, char** argv) {
    const platform::program::ProgramRun programRun;
    Arguments arguments;
    for (int index = 1; index + 1 < argc; index += 2) {
        const std::string option = argv[index];
        if (option == "--inputs") arguments.inputs = argv[index + 1];
        if (option == "--mode") arguments.mode = argv[index + 1];
        if (option == "--data-root") arguments.dataRoot = argv[index + 1];
        if (option == "--record-store") arguments.recordStore = argv[index + 1];
    }
    if (arguments.inputs.empty() || (arguments.mode != "cold" && arguments.mode != "warm") ||
        arguments.recordStore.empty() || (arguments.mode == "warm" && arguments.dataRoot.empty())) {
        std::fprintf(stderr, "usage: RunnerBenchFloor --inputs FILE --mode cold|warm --record-store FILE [--data-root DIR]\n");
        return 2;
    }
    try {
        const auto parts = run(arguments);
        std::printf("floor: replay=%.3fs stores=%.3fs recordstore=%.3fs script=%.3fs requests=%zu values=%zu\n",
                    parts.replay, parts.stores, parts.recordStore, parts.script, parts.requests, parts.values);
        std::fflush(stdout);
        return 0;
    } catch (const std::exception& error) {
        std::printf("floor failed: %s\n", error.what());
        std::fflush(stdout);
        return 1;
    }
}
