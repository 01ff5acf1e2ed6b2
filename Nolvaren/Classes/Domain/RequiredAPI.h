// What the runtime plugin needs of its platform API; one exists only once the plugin's checks passed, so
// no member is null.
//
// Thread safety: an immutable value.
#pragma once

#include <memory>

namespace ivrendale {
class PrimingService;
}
namespace tessaline {
class Navigation;
class Network;
class ServiceProvider;
}  // namespace tessaline

namespace nolvaren {

struct RequiredAPI {
    std::shared_ptr<tessaline::Network> network;
    std::shared_ptr<tessaline::Navigation> navigation;
    std::shared_ptr<ivrendale::PrimingService> primingService;
    std::shared_ptr<tessaline::ServiceProvider> serviceProvider;
};

}  // namespace nolvaren
