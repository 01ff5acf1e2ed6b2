// Why a worker's JavaScript context or environment failed: a script raised an exception, an object the
// environment must provide is missing, no context could be made, a script's source path is not URL
// text, or the worker handed back a null or undefined environment.
//
// The worker context and environment raise it; the script bootstrapper passes it on. It has no messages
// of its own: `description()` is the case's textual form, `exception("TypeError: bad")`,
// `missingJSObject("draftManager")`, `cannotCreateContext`, `badSourcePath`, `environmentIsNullOrUndefined`
// (a payload is quoted with `"`, `\` and control characters escaped). Equal by case and payload.
//
// Thread safety: an immutable value.
#pragma once

#include "Corvessa/Export.h"
#include "Platform/Foundation/Error.h"

#include <optional>
#include <string>

namespace corvessa {

class CORVESSA_EXPORT WorkerEnvironmentError : public platform::foundation::Error {
public:
    enum class Kind { exception, missingJSObject, cannotCreateContext, badSourcePath, environmentIsNullOrUndefined };

    // A JavaScript exception raised while a script was evaluated; `text` is its string form.
    static WorkerEnvironmentError exception(std::string text);
    // An object the worker's environment must provide is missing; `name` is its name.
    static WorkerEnvironmentError missingJSObject(std::string name);
    static WorkerEnvironmentError cannotCreateContext();
    static WorkerEnvironmentError badSourcePath();
    static WorkerEnvironmentError environmentIsNullOrUndefined();

    Kind kind() const { return kind_; }
    // The exception text or the missing object's name; set only for those two cases.
    const std::optional<std::string>& payload() const { return payload_; }

    std::string description() const override;

    bool operator==(const WorkerEnvironmentError& other) const {
        return kind_ == other.kind_ && payload_ == other.payload_;
    }

private:
    WorkerEnvironmentError(Kind kind, std::optional<std::string> payload) : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_;
    std::optional<std::string> payload_;
};

}  // namespace corvessa
