// Text input elements: a one-line text field and the multi-line text editor, both bound to a string. The
// driver's type() writes the binding once per character; the field shows whatever the binding holds.
//
// Thread safety: values; any thread. Bindings are read and written on the main thread.
#pragma once

#include "Platform/Declarative/Element.h"
#include "Platform/Declarative/Export.h"
#include "Platform/Declarative/State.h"

#include <string>

namespace platform::declarative {

// The payload of a textField element; `multiline` marks the text editor (which has no placeholder).
struct TextFieldSpec {
    std::string placeholder;
    Binding<std::string> text;
    bool multiline = false;
    // A secure field: dumps show one "•" per character instead of the text.
    bool secure = false;
};

PLATFORM_DECLARATIVE_EXPORT Element textField(std::string placeholder, Binding<std::string> text);
PLATFORM_DECLARATIVE_EXPORT Element textEditor(Binding<std::string> text);
// A one-line field for a password.
PLATFORM_DECLARATIVE_EXPORT Element secureField(std::string placeholder, Binding<std::string> text);

}  // namespace platform::declarative
