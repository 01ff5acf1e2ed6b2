/*
 * Serves the argument decoding of bound methods: it routes a decoding failure back to the caller
 * and trims exception text for messages.
 */
#include "Outside/Cumulex/Binder.h"

#include <string_view>

namespace outside::cumulex {

void reportInvalidArguments(const std::vector<BridgeArgument>& arguments, const std::string& message) {
    CumulexError failure(CumulexError::Code::invalidArguments, message);
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
        if (it->callback) {
            it->callback->send(failure.failure());
            return;
        }
    }
    throw failure;
}

std::string decodingFailureText(const std::exception& error) {
    std::string_view text = error.what();
    if (text.starts_with("[json.exception.")) {
        // "[json.exception.type_error.302] type must be string" becomes "type must be string";
        // without a closing "] " the text stays whole.
        auto end = text.find("] ");
        if (end != std::string_view::npos) text.remove_prefix(end + 2);
    }
    return std::string(text);
}

}  // namespace outside::cumulex
