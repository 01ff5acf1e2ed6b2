/*
 * Creates the worker errors and renders them as text. The static factories pair each kind with its
 * payload, and description() relies on that pairing when it reads the payload, quoting it through
 * the local helper.
 */
#include "Corvessa/Bootstrap/WorkerEnvironmentError.h"

#include <cstdio>

namespace corvessa {

namespace {

// `text` in double quotes, with quotes, backslashes and control characters escaped.
std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (char c : text) {
        switch (c) {
            case '"': result += "\\\""; break;
            case '\\': result += "\\\\"; break;
            case '\n': result += "\\n"; break;
            case '\r': result += "\\r"; break;
            case '\t': result += "\\t"; break;
            default:
                // The cast keeps bytes of 0x80 and above, such as those of UTF-8 sequences, out of
                // this branch; as a signed char they would be negative and count as control
                // characters.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(c));
                    result += escaped;
                } else {
                    result += c;
                }
        }
    }
    return result + "\"";
}

}  // namespace

WorkerEnvironmentError WorkerEnvironmentError::exception(std::string text) {
    return WorkerEnvironmentError(Kind::exception, std::move(text));
}

WorkerEnvironmentError WorkerEnvironmentError::missingJSObject(std::string name) {
    return WorkerEnvironmentError(Kind::missingJSObject, std::move(name));
}

WorkerEnvironmentError WorkerEnvironmentError::cannotCreateContext() {
    // The empty braces make an optional without a value, not an empty string, so payload() reports
    // nothing.
    return WorkerEnvironmentError(Kind::cannotCreateContext, {});
}

WorkerEnvironmentError WorkerEnvironmentError::badSourcePath() {
    return WorkerEnvironmentError(Kind::badSourcePath, {});
}

WorkerEnvironmentError WorkerEnvironmentError::environmentIsNullOrUndefined() {
    return WorkerEnvironmentError(Kind::environmentIsNullOrUndefined, {});
}

std::string WorkerEnvironmentError::description() const {
    switch (kind_) {
        // The dereference is valid because the constructor is private and the factory for this
        // kind supplies a text; a new factory must keep to that.
        case Kind::exception: return "exception(" + quoted(*payload_) + ")";
        case Kind::missingJSObject: return "missingJSObject(" + quoted(*payload_) + ")";
        case Kind::cannotCreateContext: return "cannotCreateContext";
        case Kind::badSourcePath: return "badSourcePath";
        case Kind::environmentIsNullOrUndefined: return "environmentIsNullOrUndefined";
    }
    return "environmentIsNullOrUndefined";
}

}  // namespace corvessa
