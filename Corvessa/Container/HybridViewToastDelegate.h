// Receives a hybrid page's toast requests ("ToastPlugin" "showToast").
//
// Thread safety: called on the main queue.
#pragma once

#include "Corvessa/Export.h"
#include "Corvessa/MHC/ToastModel.h"

namespace corvessa {

class CORVESSA_EXPORT HybridViewToastDelegate {
public:
    virtual ~HybridViewToastDelegate() = default;

    virtual void showToast(const ToastModel& toast) = 0;
};

}  // namespace corvessa
