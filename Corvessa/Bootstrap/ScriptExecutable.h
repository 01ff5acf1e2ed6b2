// Something that evaluates script texts in one JavaScript context: the worker context implements it, and
// the script bootstrapper drives a worker's boot through it.
//
// Thread safety: as the implementation says (the worker context requires its own queue).
#pragma once

#include "Corvessa/Export.h"

#include <optional>
#include <string>

namespace corvessa {

class CORVESSA_EXPORT ScriptExecutable {
public:
    virtual ~ScriptExecutable() = default;

    // Evaluates `script` synchronously with `name` as its source path and returns when it has run; the
    // script's value is dropped. Throws the WorkerEnvironmentError of a failed evaluation (`exception`
    // with the thrown value's text, `badSourcePath` when `name` is not URL text and nothing ran).
    virtual void execute(const std::string& script, const std::optional<std::string>& name) = 0;
};

}  // namespace corvessa
