// Why the record page could not read its draft errors: the registry has no runtime service manager
// (vsdkServiceNotAvailable), the manager gave no draft manager (draftManagerNotAvailable), or the draft
// manager failed to deliver its queue (draftQueueNotAvailable, with its error).
//
// Thread safety: an immutable value.
#pragma once

#include "Nolvaren/Export.h"
#include "Platform/Foundation/Error.h"

namespace nolvaren {

class NOLVAREN_EXPORT NolvarenViewModelError : public platform::foundation::Error {
public:
    enum class Kind { draftQueueNotAvailable, draftManagerNotAvailable, vsdkServiceNotAvailable };

    static NolvarenViewModelError draftQueueNotAvailable(platform::foundation::ErrorPtr cause);
    static NolvarenViewModelError draftManagerNotAvailable();
    static NolvarenViewModelError vsdkServiceNotAvailable();

    Kind kind() const { return kind_; }
    const platform::foundation::ErrorPtr& cause() const { return cause_; }
    // The log line of the failure ("NolvarenViewModel -- ...").
    std::string description() const override;

private:
    NolvarenViewModelError(Kind kind, platform::foundation::ErrorPtr cause) : kind_(kind), cause_(std::move(cause)) {}

    Kind kind_;
    platform::foundation::ErrorPtr cause_;
};

}  // namespace nolvaren
