// Registers a plugin's native methods under their names.
//
// bind(name, function) takes any callable with a fixed parameter list, for example
//     binder.bind("query", [store](std::string sql, std::vector<Value> params,
//                                  Callback<ResultSet> onResult, Callback<std::string> onError) {...});
// Each argument is decoded in order: a Callback<T> parameter takes a function argument; any other
// parameter type is decoded from the argument's JSON with from_json (std::optional parameters accept
// undefined, null and missing arguments). Extra arguments are ignored. When an argument does not
// decode, the function is not called; the failure object {"code": "INVALID_ARGUMENTS", "message": ...}
// goes to the last function argument the caller passed, or is thrown to the caller when it passed none.
// A non-void result is encoded with to_json (an empty optional as undefined).
//
// Where and when a bound function runs is the connection's choice; the script bridge runs it on its
// context's queue. Binding a name twice throws CumulexError (duplicateMethod) from the connections
// of this framework.
//
// Thread safety: a binder is used by one plugin's bind() at a time.
#pragma once

#include "Outside/Cumulex/BridgeArgument.h"
#include "Outside/Cumulex/Callback.h"
#include "Outside/Cumulex/CumulexError.h"
#include "Outside/Cumulex/Export.h"
#include "Outside/Cumulex/ValueCoding.h"

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace outside::cumulex {

namespace internal {

template <class F>
struct FunctionTraits : FunctionTraits<decltype(&F::operator())> {};
template <class R, class... A>
struct OUTSIDE_CUMULEX_EXPORT FunctionTraits<R (*)(A...)> {
    using Result = R;
    using Arguments = std::tuple<std::decay_t<A>...>;
};
template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...)> : FunctionTraits<R (*)(A...)> {};

// Thrown inside the decoding of one call; carries the text of the failure object.
struct OUTSIDE_CUMULEX_EXPORT ArgumentFailure {
    std::string message;
};

template <class T>
T decodeArgument(const std::vector<BridgeArgument>& arguments, std::size_t index, const std::string& method) {
    const BridgeArgument* argument = index < arguments.size() ? &arguments[index] : nullptr;
    std::string where = "Argument " + std::to_string(index + 1) + " of \"" + method + "\"";
    if constexpr (IsCallback<T>::value) {
        if (!argument || !argument->callback) throw ArgumentFailure{where + " is not a function"};
        return T(argument->callback);
    } else {
        if (argument && argument->callback) throw ArgumentFailure{where + " is a function, not a value"};
        try {
            if (argument && argument->text) return decodeText<T>(*argument->text);
            return decodeValue<T>(argument ? argument->value : std::nullopt);
        } catch (const CumulexError& error) {
            throw ArgumentFailure{where + ": " + error.description()};
        }
    }
}

template <class R, class... A, std::size_t... I, class F>
BoundFunction makeBoundFunction(std::string method, F function, std::tuple<A...>*, std::index_sequence<I...>) {
    return [method = std::move(method), function = std::move(function)](
               const std::vector<BridgeArgument>& arguments) -> std::optional<platform::foundation::JSON> {
        std::optional<std::tuple<A...>> decoded;
        try {
            // Braced initialisation decodes left to right, so the first bad argument is reported.
            decoded.emplace(std::tuple<A...>{decodeArgument<A>(arguments, I, method)...});
        } catch (const ArgumentFailure& failure) {
            reportInvalidArguments(arguments, failure.message);
            return std::nullopt;
        }
        if constexpr (std::is_void_v<R>) {
            std::apply(function, std::move(*decoded));
            return std::nullopt;
        } else {
            return encodeValue(std::apply(function, std::move(*decoded)));
        }
    };
}

}  // namespace internal

class OUTSIDE_CUMULEX_EXPORT Binder {
public:
    virtual ~Binder() = default;

    // Binds `function` as the method `name`; see the header comment for decoding and failures.
    template <class F>
    void bind(const std::string& name, F function) {
        using Traits = internal::FunctionTraits<std::decay_t<F>>;
        using Arguments = typename Traits::Arguments;
        bindFunction(name, internal::makeBoundFunction<typename Traits::Result>(
                               name, std::move(function), static_cast<Arguments*>(nullptr),
                               std::make_index_sequence<std::tuple_size_v<Arguments>>{}));
    }

    // Binds a method that takes its arguments undecoded.
    virtual void bindFunction(const std::string& name, BoundFunction function) = 0;
};

}  // namespace outside::cumulex
