/*
 * Builds the JSON record from the subclass's own code() and message().
 */
#include "Evrander/CumulexPluginFailure.h"

#include "Platform/Foundation/JSON.h"

namespace evrander {

platform::foundation::JSON CumulexPluginFailure::toJSON() const { return {{"code", code()}, {"message", message()}}; }

}  // namespace evrander
