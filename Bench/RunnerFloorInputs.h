// What RunnerBench hands its floor program (RunnerBenchFloor) in a file: what a cold and a warm start of the
// entry did until their first tab screen (their HTTPS requests, to replay on a platform server in the demo
// mode; the values the warm start read of the runtime's stores), and the worker's script texts with its
// modules' answers. The file is a JSON object, written with mode 0600; the access token the starts' requests
// carried is replaced by as many "x" (the floor's server does not check tokens). RunnerBench's recording
// runs hand it each start the same way (RecordedStart, a file of its own).
//
// Thread safety: plain values.
#pragma once

#include "Bench/BareWorkerScript.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URLRequest.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct ReplayRequest {
    std::string method;
    std::string target;  // encoded path and query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // When the server had read it and when its answer was ready, in seconds from the start's first request
    // (none: not answered when the log was taken).
    double receivedAt = 0;
    std::optional<double> answeredAt;

    // `request` as the runner sent it, less the headers the client sets itself (Host, Content-Length)
    // and with a bearer token blanked out; its times from `first`.
    static ReplayRequest from(const testsupport::RecordedRequest& request,
                              std::chrono::steady_clock::time_point first) {
        const auto since = [first](std::chrono::steady_clock::time_point time) {
            return std::chrono::duration<double>(time - first).count();
        };
        ReplayRequest replay{request.method,
                             request.path + (request.query.empty() ? "" : "?" + request.query),
                             {},
                             request.body,
                             since(request.received),
                             request.answered ? std::optional(since(*request.answered)) : std::nullopt};
        for (const auto& [name, value] : request.headers) {
            if (platform::foundation::headerNamesEqual(name, "Host") ||
                platform::foundation::headerNamesEqual(name, "Content-Length")) {
                continue;
            }
            if (platform::foundation::headerNamesEqual(name, "Authorization") && value.starts_with("Bearer ")) {
                replay.headers.emplace_back(name, "Bearer " + std::string(value.size() - 7, 'x'));
            } else {
                replay.headers.emplace_back(name, value);
            }
        }
        return replay;
    }

    // Whether the start had this request's answer before the server read `later`: `later` may have waited
    // for it. Requests in flight together went at once.
    bool answeredBefore(const ReplayRequest& later) const { return answeredAt && *answeredAt < later.receivedAt; }
};

// A store id and keys of the store.
using StoreKeys = std::pair<std::string, std::vector<std::string>>;

// What one start did until its first tab screen: its requests in the order the server read them, and the
// values it read of the runtime's stores (each store's id and the keys read; noted for a warm start).
struct RecordedStart {
    std::vector<ReplayRequest> requests;
    std::vector<StoreKeys> reads;

    // The server's request log of one start.
    static std::vector<ReplayRequest> requestsOf(const std::vector<testsupport::RecordedRequest>& log) {
        std::vector<ReplayRequest> requests;
        if (log.empty()) return requests;
        for (const auto& request : log) requests.push_back(ReplayRequest::from(request, log.front().received));
        return requests;
    }

    platform::foundation::JSON toJSON() const {
        using platform::foundation::JSON;
        JSON requestList = JSON::array();
        for (const auto& request : requests) {
            requestList.push_back(JSON{{"method", request.method},
                                       {"target", request.target},
                                       {"headers", request.headers},
                                       {"body", request.body},
                                       {"receivedAt", request.receivedAt},
                                       {"answeredAt", request.answeredAt ? JSON(*request.answeredAt) : JSON()}});
        }
        return JSON{{"requests", requestList}, {"reads", reads}};
    }

    // Throws platform::foundation::JSON::exception when `object` is not what toJSON() made.
    static RecordedStart fromJSON(const platform::foundation::JSON& object) {
        RecordedStart start;
        for (const auto& request : object.at("requests")) {
            const auto& answered = request.at("answeredAt");
            start.requests.push_back({request.at("method").get<std::string>(), request.at("target").get<std::string>(),
                                      request.at("headers").get<std::vector<std::pair<std::string, std::string>>>(),
                                      request.at("body").get<std::string>(), request.at("receivedAt").get<double>(),
                                      answered.is_null() ? std::nullopt : std::optional(answered.get<double>())});
        }
        start.reads = object.at("reads").get<std::vector<StoreKeys>>();
        return start;
    }
};

// Writes `object` to `file`, readable by its owner only.
inline void writePrivateJSON(const std::filesystem::path& file, const platform::foundation::JSON& object) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << object.dump();
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace);
}

// The JSON object in `file`. Throws std::runtime_error when there is none.
inline platform::foundation::JSON readJSONFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto object = platform::foundation::parseJSON(text, true);
    if (!object) throw std::runtime_error("no JSON object in " + file.string());
    return std::move(*object);
}

struct RunnerFloorInputs {
    std::string serverBaseURL;  // "https://127.0.0.1:<port>/", the replay's server
    std::string certificateAuthorityPEM;
    RecordedStart cold;
    RecordedStart warm;
    WorkerFloor worker;

    void write(const std::filesystem::path& file) const {
        using platform::foundation::JSON;
        writePrivateJSON(file, JSON{{"serverBaseURL", serverBaseURL},
                                    {"certificateAuthorityPEM", certificateAuthorityPEM},
                                    {"cold", cold.toJSON()},
                                    {"warm", warm.toJSON()},
                                    {"scripts", worker.texts},
                                    {"modules", worker.moduleAnswers}});
    }

    // Throws std::runtime_error when the file is missing or not what write() wrote.
    static RunnerFloorInputs read(const std::filesystem::path& file) {
        const auto object = readJSONFile(file);
        try {
            RunnerFloorInputs inputs;
            inputs.serverBaseURL = object.at("serverBaseURL").get<std::string>();
            inputs.certificateAuthorityPEM = object.at("certificateAuthorityPEM").get<std::string>();
            inputs.cold = RecordedStart::fromJSON(object.at("cold"));
            inputs.warm = RecordedStart::fromJSON(object.at("warm"));
            inputs.worker.texts = object.at("scripts").get<std::vector<ScriptText>>();
            inputs.worker.moduleAnswers = object.at("modules").get<std::map<std::string, std::string>>();
            return inputs;
        } catch (const platform::foundation::JSON::exception& error) {
            throw std::runtime_error("floor inputs in " + file.string() + ": " + error.what());
        }
    }
};

}  // namespace bench
