/*
 * Builds the three text inputs as one element kind, told apart only by the flags in their spec.
 */
#include "Platform/Declarative/TextField.h"

#include "Platform/Declarative/Internal/ElementAccess.h"

namespace platform::declarative {

Element textField(std::string placeholder, Binding<std::string> text) {
    return internal::ElementAccess::make(ElementKind::textField, TextFieldSpec{std::move(placeholder), std::move(text)});
}

Element textEditor(Binding<std::string> text) {
    return internal::ElementAccess::make(ElementKind::textField, TextFieldSpec{{}, std::move(text), true});
}

Element secureField(std::string placeholder, Binding<std::string> text) {
    // The spec is filled by position: `false` is multiline and `true` is secure, so reordering the
    // fields of TextFieldSpec would silently swap them.
    return internal::ElementAccess::make(ElementKind::textField,
                                         TextFieldSpec{std::move(placeholder), std::move(text), false, true});
}

}  // namespace platform::declarative
