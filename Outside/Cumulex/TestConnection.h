// A connection for plugin tests that need no script engine: it collects what a plugin binds and calls
// the methods with JSON arguments and recording callbacks, the way script would.
//
//     TestConnection connection(plugin);
//     auto onResult = RecordingCallback::make(), onError = RecordingCallback::make();
//     connection.invoke("query", {"SELECT 1", JSON::array(), onResult, onError});
//     ASSERT_TRUE(onResult->waitForCalls());
//
// invoke() runs the method on the calling thread. Arguments that do not decode answer the failure
// object through the last callback passed, or throw CumulexError (invalidArguments) when none was.
//
// Thread safety: bind before invoking; invoke() may then be called from any thread.
#pragma once

#include "Outside/Cumulex/Binder.h"
#include "Outside/Cumulex/Export.h"
#include "Outside/Cumulex/Plugin.h"
#include "Outside/Cumulex/RecordingCallback.h"

#include <concepts>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace outside::cumulex {

// One argument of TestConnection::invoke: anything JSON can hold, a callback, or undefined.
class OUTSIDE_CUMULEX_EXPORT TestArgument {
public:
    template <class T>
    requires(std::is_constructible_v<platform::foundation::JSON, T&&> &&
             !std::is_convertible_v<std::decay_t<T>, std::shared_ptr<CallbackChannel>>)
        TestArgument(T&& value) {  // NOLINT(google-explicit-constructor): arguments read like script calls
        argument_.value = platform::foundation::JSON(std::forward<T>(value));
    }
    template <class C>
    requires std::is_convertible_v<std::decay_t<C>, std::shared_ptr<CallbackChannel>> TestArgument(
        C&& callback) {  // NOLINT(google-explicit-constructor)
        argument_.callback = std::forward<C>(callback);
    }
    static TestArgument undefined() { return TestArgument(); }

    const BridgeArgument& bridgeArgument() const { return argument_; }

private:
    TestArgument() = default;
    BridgeArgument argument_;
};

class OUTSIDE_CUMULEX_EXPORT TestConnection : public Binder {
public:
    TestConnection() = default;
    // Binds `plugin` at once.
    explicit TestConnection(Plugin& plugin);
    TestConnection(const TestConnection&) = delete;
    TestConnection& operator=(const TestConnection&) = delete;

    // Throws CumulexError (duplicateMethod) for a name bound before.
    void bindFunction(const std::string& name, BoundFunction function) override;

    // The bound method names, in binding order.
    std::vector<std::string> methodNames() const;
    bool hasMethod(const std::string& name) const;

    // Calls the method and returns its encoded result (nothing for none or undefined).
    // Throws std::out_of_range for a name never bound.
    std::optional<platform::foundation::JSON> invoke(const std::string& name,
                                                     const std::vector<TestArgument>& arguments = {}) const;

private:
    std::vector<std::string> names_;
    std::map<std::string, BoundFunction> functions_;
};

}  // namespace outside::cumulex
