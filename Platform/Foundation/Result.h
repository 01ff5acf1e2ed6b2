// Result of an operation that may fail: a value or an error.
//
// Completions take a Result<T> and are called exactly once. Result<void> carries no value.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Export.h"

#include <stdexcept>
#include <utility>
#include <variant>

namespace platform::foundation {

template <class T>
class PLATFORM_FOUNDATION_EXPORT Result {
public:
    static Result success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result failure(ErrorPtr error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool isSuccess() const { return storage_.index() == 0; }
    bool isFailure() const { return !isSuccess(); }

    // REQUIRES: isSuccess().
    const T& value() const& { return std::get<0>(storage_); }
    T& value() & { return std::get<0>(storage_); }
    T&& value() && { return std::get<0>(std::move(storage_)); }

    // REQUIRES: isFailure().
    const ErrorPtr& error() const { return std::get<1>(storage_); }

    // The value, or throws a GenericError carrying the error's description.
    const T& get() const {
        if (isFailure()) throw GenericError(error() ? error()->description() : "unknown error");
        return value();
    }

private:
    template <std::size_t I, class A>
    Result(std::in_place_index_t<I> tag, A&& arg) : storage_(tag, std::forward<A>(arg)) {}

    std::variant<T, ErrorPtr> storage_;
};

template <>
class PLATFORM_FOUNDATION_EXPORT Result<void> {
public:
    static Result success() { return Result(nullptr); }
    static Result failure(ErrorPtr error) { return Result(std::move(error)); }

    bool isSuccess() const { return error_ == nullptr; }
    bool isFailure() const { return !isSuccess(); }
    const ErrorPtr& error() const { return error_; }

private:
    explicit Result(ErrorPtr error) : error_(std::move(error)) {}
    ErrorPtr error_;
};

}  // namespace platform::foundation
