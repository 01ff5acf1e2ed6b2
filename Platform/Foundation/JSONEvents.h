// The events of a JSON text, read by the rules of parseJSON (Platform/Foundation/JSON.h), for readers that
// keep only what they need of a document instead of its whole value (one small record read many times over).
//
// Thread safety: readJSONEvents is a free function; a reader is the caller's.
#pragma once

#include "Platform/Foundation/Export.h"

#include <string>
#include <string_view>

namespace platform::foundation {

// The events of a JSON text, in order. Each answers whether to go on.
class PLATFORM_FOUNDATION_EXPORT JSONEventReader {
public:
    enum class Scalar { null, boolean, number };

    virtual ~JSONEventReader() = default;
    // A string value; the reader may move it away.
    virtual bool string(std::string& value) = 0;
    // A value that is neither a string nor a container.
    virtual bool scalar(Scalar kind) = 0;
    // An object's member name, before its value; the reader may move it away.
    virtual bool key(std::string& name) = 0;
    virtual bool beginObject() = 0;
    virtual bool endObject() = 0;
    virtual bool beginArray() = 0;
    virtual bool endArray() = 0;
};

// Reads `text` as parseJSON (without `requireContainer`) does, handing its events to `reader`: true when
// parseJSON accepts the text and the reader went on to its end; false as soon as the text turns out to be
// no such JSON (some events may have been handed on before) or the reader stopped.
PLATFORM_FOUNDATION_EXPORT bool readJSONEvents(std::string_view text, JSONEventReader& reader);

}  // namespace platform::foundation
