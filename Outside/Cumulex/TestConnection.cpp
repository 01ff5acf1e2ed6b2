/*
 * Acts as the binder a plugin binds to, then unwraps test arguments and passes them to the stored
 * function. The name list keeps the binding order that the sorted map loses, so both are written
 * together.
 */
#include "Outside/Cumulex/TestConnection.h"

#include "Platform/Foundation/JSON.h"

#include <algorithm>
#include <stdexcept>

namespace outside::cumulex {

// The members exist by the time the body runs, so bind() can already call back into
// bindFunction().
TestConnection::TestConnection(Plugin& plugin) { plugin.bind(*this); }

void TestConnection::bindFunction(const std::string& name, BoundFunction function) {
    // Checked before either container changes, so a refused name leaves the first binding intact.
    if (functions_.count(name)) {
        throw CumulexError(CumulexError::Code::duplicateMethod, "The method " + name + " is bound twice.");
    }
    names_.push_back(name);
    functions_.emplace(name, std::move(function));
}

std::vector<std::string> TestConnection::methodNames() const { return names_; }

bool TestConnection::hasMethod(const std::string& name) const { return functions_.count(name) > 0; }

std::optional<platform::foundation::JSON> TestConnection::invoke(const std::string& name,
                                                                 const std::vector<TestArgument>& arguments) const {
    auto found = functions_.find(name);
    if (found == functions_.end()) throw std::out_of_range("No method named " + name + " is bound.");
    std::vector<BridgeArgument> bridged;
    bridged.reserve(arguments.size());
    for (const auto& argument : arguments) bridged.push_back(argument.bridgeArgument());
    return found->second(bridged);
}

}  // namespace outside::cumulex
