#include "Nolvaren/Classes/NolvarenBundle.h"

#include "Platform/Foundation/Bundle.h"

namespace nolvaren {

std::shared_ptr<const platform::foundation::Bundle> nolvarenBundle() {
    return platform::foundation::Bundle::named("Nolvaren");
}

}  // namespace nolvaren
