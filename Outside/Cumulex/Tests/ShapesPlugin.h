// A plugin with one method of every shape the bridge supports, recording what reaches it. Callbacks of
// "send" and "register" are kept so that a test can call them later from another thread.
#pragma once

#include "Outside/Cumulex/Plugin.h"
#include "Platform/Foundation/JSON.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace outside::cumulex::testing {

enum class Mode { fast, safe };

// A string-backed enumeration: decodes by raw value, and an unknown raw value does not decode.
inline void to_json(platform::foundation::JSON& json, Mode mode) { json = mode == Mode::fast ? "fast" : "safe"; }

inline void from_json(const platform::foundation::JSON& json, Mode& mode) {
    auto text = json.get<std::string>();
    if (text != "fast" && text != "safe") throw std::invalid_argument("unknown mode " + text);
    mode = text == "fast" ? Mode::fast : Mode::safe;
}

struct Row {
    std::string name;
    std::optional<int> count;
    std::optional<Mode> mode;
    bool operator==(const Row&) const = default;
};

inline void to_json(platform::foundation::JSON& json, const Row& row) {
    json = platform::foundation::JSON{{"name", row.name}};
    platform::foundation::encodeOptional(json, "count", row.count);
    platform::foundation::encodeOptional(json, "mode", row.mode);
}

inline void from_json(const platform::foundation::JSON& json, Row& row) {
    row.name = json.at("name").get<std::string>();
    row.count = platform::foundation::decodeOptional<int>(json, "count");
    row.mode = platform::foundation::decodeOptional<Mode>(json, "mode");
}

class ShapesPlugin : public Plugin {
public:
    std::string pluginNamespace() const override { return "ShapesPlugin"; }

    void bind(Binder& binder) override {
        // (A)
        binder.bind("log", [this](std::string text) { record("log " + text); });
        // (A, B, cb, cb)
        binder.bind("query", [this](std::string sql, std::vector<double> params, Callback<Row> onResult,
                                    Callback<std::string> onError) {
            record("query " + sql);
            if (sql == "fail") return onError("no such table");
            onResult(Row{sql, static_cast<int>(params.size()), std::nullopt});
        });
        // (A, B, C, cb, cb)
        binder.bind("store", [this](std::vector<std::uint8_t> bytes, std::string type, std::uint64_t size,
                                    Callback<std::string> onSuccess, Callback<std::string>) {
            record("store " + type);
            onSuccess(type + " " + std::to_string(bytes.size()) + "/" + std::to_string(size));
        });
        // (A, cb, cb)
        binder.bind("remove", [this](std::string uri, Callback<bool> onSuccess, Callback<std::string> onError) {
            record("remove " + uri);
            if (uri.empty()) return onError("Invalid URL");
            onSuccess(uri == "known");
        });
        // (A, cb, cb) returning R
        binder.bind("send", [this](Row request, Callback<Row> onResponse, Callback<std::string> onError) {
            record("send " + request.name);
            std::lock_guard lock(mutex_);
            pendingSends_.push_back({request, onResponse, onError});
            return "TOKEN-" + std::to_string(pendingSends_.size());
        });
        // (A, cb)
        binder.bind("batch", [this](std::vector<Row> rows, Callback<std::optional<std::string>> onCompletion) {
            record("batch " + std::to_string(rows.size()));
            for (const auto& row : rows) {
                if (row.name.empty()) return onCompletion("empty name");
            }
            onCompletion(std::nullopt);
        });
        // (cb) returning R
        binder.bind("register", [this](Callback<std::vector<int>> listener) {
            record("register");
            std::lock_guard lock(mutex_);
            listeners_.push_back(listener);
            return "LISTENER-" + std::to_string(listeners_.size());
        });
    }

    // The methods that ran, with their first argument, in order.
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    // Answers every pending "send" with a response named after its request.
    void completeSends() {
        std::vector<PendingSend> sends;
        {
            std::lock_guard lock(mutex_);
            sends.swap(pendingSends_);
        }
        for (auto& send : sends) send.onResponse(Row{send.request.name + " answered", 200, Mode::safe});
    }

    // Calls every registered listener with `changes`.
    void notify(const std::vector<int>& changes) {
        std::vector<Callback<std::vector<int>>> listeners;
        {
            std::lock_guard lock(mutex_);
            listeners = listeners_;
        }
        for (auto& listener : listeners) listener(changes);
    }

    void dropListeners() {
        std::lock_guard lock(mutex_);
        listeners_.clear();
    }

private:
    struct PendingSend {
        Row request;
        Callback<Row> onResponse;
        Callback<std::string> onError;
    };

    void record(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<PendingSend> pendingSends_;
    std::vector<Callback<std::vector<int>>> listeners_;
};

}  // namespace outside::cumulex::testing
