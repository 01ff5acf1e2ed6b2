// The screen of a quick-action page: hosts the record page view and, once the record's name has arrived
// through the data provider ("DataProvider", 1), titles itself with it and offers a home button that
// returns to the root of its navigation stack. Without a registry, a data provider of the runtime service
// manager or a record id, or when the request fails, it shows neither title nor button.
//
// Thread safety: main queue only; the record's answer is moved to the main queue, and reaches the
// controller only while it is alive.
#pragma once

#include "Nolvaren/Export.h"
#include "Platform/Declarative/HostingController.h"
#include "Platform/Reactive/AnyCancellable.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaline {
class ServiceProvider;
}

namespace nolvaren {

class NOLVAREN_EXPORT NolvarenHostingViewController final : public platform::declarative::HostingController {
public:
    // Makes the controller and asks for the record's "Name" of object type `type`, under the
    // "Navigation" transaction `transactionID` when given.
    static std::shared_ptr<NolvarenHostingViewController> make(platform::declarative::Element rootView,
                                                               const std::string& type,
                                                               const std::optional<std::string>& recordId,
                                                               const std::shared_ptr<tessaline::ServiceProvider>& serviceProvider,
                                                               const std::optional<std::string>& transactionID);

    // Puts the "List Home" button on the right of the navigation item.
    void addHomeNavigationButton();
    // The home button: pops the navigation controller to its root, animated; nothing outside one.
    void addTapped();

    explicit NolvarenHostingViewController(platform::declarative::Element rootView);

private:
    std::weak_ptr<NolvarenHostingViewController> weakSelf();
    void requestName(const std::string& type, const std::string& recordId,
                     const std::shared_ptr<tessaline::ServiceProvider>& serviceProvider,
                     const std::optional<std::string>& transactionID);

    std::optional<platform::reactive::AnyCancellable> cancellable_;
};

}  // namespace nolvaren
