#include "Wendrith/Classes/Presentation/TabBar/TabBarConfigError.h"

namespace wendrith {

std::string TabBarConfigError::description() const {
    switch (kind_) {
        case Kind::missingLayoutProvider:
            break;
    }
    return "No layout provider is registered as \"UEMProviderService\", version 1";
}

}  // namespace wendrith
