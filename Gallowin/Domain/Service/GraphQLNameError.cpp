/*
 * Quotes and escapes the refused name, so control characters in it cannot split the message.
 */
#include "Gallowin/Domain/Service/GraphQLNameError.h"

#include "Gallowin/Domain/Service/GraphQLSyntax.h"

namespace gallowin {

std::string GraphQLNameError::description() const { return "Invalid GraphQL name: " + graphql::stringLiteral(name_); }

}  // namespace gallowin
