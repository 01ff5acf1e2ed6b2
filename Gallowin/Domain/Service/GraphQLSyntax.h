// The pieces of GraphQL's grammar that decide how outside values enter a query document: names are
// tested against the name grammar, texts are written as string literals, and a ready filter text is
// accepted only when it is one well-formed constant input object.
//
// Thread safety: pure functions.
#pragma once

#include "Gallowin/Export.h"

#include <string>
#include <string_view>

namespace gallowin::graphql {

// True when `text` is a GraphQL name: a letter or underscore, then letters, digits or underscores
// (ASCII only). The empty text is no name.
GALLOWIN_EXPORT bool isName(std::string_view text);

// `text` as a GraphQL string literal in double quotes: double quotes and backslashes escaped, control
// characters written as \n, \r, \t or \uXXXX, so the literal always stays on one line.
GALLOWIN_EXPORT std::string stringLiteral(std::string_view text);

// True when the whole of `text` (surrounding blanks aside) is one constant GraphQL input object:
// "{" name ":" value ... "}" whose values are strings, numbers, true, false, null, enum names, lists
// and objects. Variables, block strings and comments are refused, so nothing in an accepted text can
// reach past its closing brace.
GALLOWIN_EXPORT bool isInputObject(std::string_view text);

}  // namespace gallowin::graphql
