// What every bridge plugin failure is: a {code, message} record that web content receives as JSON and
// that describes itself as the message, a blank and the code in square brackets.
//
// Thread safety: implementations are values; safe to read from several threads.
#pragma once

#include "Evrander/Export.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/JSONFwd.h"

#include <string>

namespace evrander {

class EVRANDER_EXPORT CumulexPluginFailure : public platform::foundation::Error {
public:
    virtual std::string code() const = 0;
    virtual std::string message() const = 0;

    // message + " [" + code + "]".
    virtual std::string errorDescription() const { return message() + " [" + code() + "]"; }
    std::string description() const override { return errorDescription(); }

    // {"code": ..., "message": ...}
    platform::foundation::JSON toJSON() const;
};

}  // namespace evrander
