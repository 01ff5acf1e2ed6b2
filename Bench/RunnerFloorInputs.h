// What RunnerBench hands its floor program (RunnerBenchFloor) in a file: the HTTPS requests a cold
// start of the entry made until its first tab screen, to replay in order on a platform server in the demo
// mode; and the worker's script texts with its modules' answers. The file is a JSON object,
// written with mode 0600; the access token the start's requests carried is replaced by as many "x" (the
// floor's server does not check tokens).
//
// Thread safety: plain values.
#pragma once

#include "Bench/BareWorkerScript.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/URLRequest.h"
#include "TestSupport/PlatformServer/PlatformServer.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <iterator>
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

    // `request` as the runner sent it, less the headers the client sets itself (Host, Content-Length)
    // and with a bearer token blanked out.
    static ReplayRequest from(const testsupport::RecordedRequest& request) {
        ReplayRequest replay{request.method, request.path + (request.query.empty() ? "" : "?" + request.query), {},
                             request.body};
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
};

struct RunnerFloorInputs {
    std::string serverBaseURL;  // "https://127.0.0.1:<port>/", the replay's server
    std::string certificateAuthorityPEM;
    std::vector<ReplayRequest> requests;
    WorkerFloor worker;

    void write(const std::filesystem::path& file) const {
        using platform::foundation::JSON;
        JSON requestList = JSON::array();
        for (const auto& request : requests) {
            requestList.push_back(JSON{{"method", request.method},
                                       {"target", request.target},
                                       {"headers", request.headers},
                                       {"body", request.body}});
        }
        const JSON object{{"serverBaseURL", serverBaseURL}, {"certificateAuthorityPEM", certificateAuthorityPEM},
                          {"requests", requestList},        {"scripts", worker.texts},
                          {"modules", worker.moduleAnswers}};
        std::ofstream(file, std::ios::binary | std::ios::trunc) << object.dump();
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::replace);
    }

    // Throws std::runtime_error when the file is missing or not what write() wrote.
    static RunnerFloorInputs read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto object = platform::foundation::parseJSON(text, true);
        if (!object) throw std::runtime_error("no floor inputs in " + file.string());
        try {
            RunnerFloorInputs inputs;
            inputs.serverBaseURL = object->at("serverBaseURL").get<std::string>();
            inputs.certificateAuthorityPEM = object->at("certificateAuthorityPEM").get<std::string>();
            for (const auto& request : object->at("requests")) {
                inputs.requests.push_back(
                    {request.at("method").get<std::string>(), request.at("target").get<std::string>(),
                     request.at("headers").get<std::vector<std::pair<std::string, std::string>>>(),
                     request.at("body").get<std::string>()});
            }
            inputs.worker.texts = object->at("scripts").get<std::vector<ScriptText>>();
            inputs.worker.moduleAnswers = object->at("modules").get<std::map<std::string, std::string>>();
            return inputs;
        } catch (const platform::foundation::JSON::exception& error) {
            throw std::runtime_error("floor inputs in " + file.string() + ": " + error.what());
        }
    }
};

}  // namespace bench
