/*
 * Fills in the title and home button of a hosted page after it has been created. The factory
 * builds the controller first and then subscribes to the record, because the callbacks need a weak
 * pointer that exists only once a shared pointer owns the object. Each answer is reduced to an
 * optional title where it arrives, then applied on the main queue.
 */
#include "Nolvaren/Classes/Domain/NolvarenHostingViewController.h"

#include "Gallowin/Domain/Service/DastrelDataProvider.h"
#include "Nolvaren/Classes/NolvarenBundle.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Make.h"
#include "Platform/UI/NavigationController.h"
#include "Tessaline/ServiceProvider.h"

namespace nolvaren {

NolvarenHostingViewController::NolvarenHostingViewController(platform::declarative::Element rootView)
    : HostingController(std::move(rootView)) {}

std::shared_ptr<NolvarenHostingViewController> NolvarenHostingViewController::make(
    platform::declarative::Element rootView, const std::string& type, const std::optional<std::string>& recordId,
    const std::shared_ptr<tessaline::ServiceProvider>& serviceProvider, const std::optional<std::string>& transactionID) {
    auto controller = platform::ui::make<NolvarenHostingViewController>(std::move(rootView));
    // An empty but present record id still starts a request; only an absent one skips it.
    if (serviceProvider && recordId) controller->requestName(type, *recordId, serviceProvider, transactionID);
    return controller;
}

// `shared_from_this()` returns the base type, hence the downcast. It needs an owning shared
// pointer, so do not call this from the constructor.
std::weak_ptr<NolvarenHostingViewController> NolvarenHostingViewController::weakSelf() {
    return std::static_pointer_cast<NolvarenHostingViewController>(shared_from_this());
}

void NolvarenHostingViewController::requestName(const std::string& type, const std::string& recordId,
                                                const std::shared_ptr<tessaline::ServiceProvider>& serviceProvider,
                                                const std::optional<std::string>& transactionID) {
    auto dataProvider = serviceProvider->service<gallowin::DastrelDataProvider>({"DataProvider", 1});
    if (!dataProvider) return;
    // The field is requested as "Name" but looked up with the object type in front: type "Account"
    // gives the key "Account.Name".
    const std::string nameKey = type + ".Name";
    // The subscription is kept in a member of the controller, so the callback captures the
    // controller weakly to avoid a cycle.
    cancellable_ = dataProvider->recordPublisher(type, recordId, {"Name"}, transactionID)
                       .sink([weakSelf = weakSelf(), nameKey](const ravensel::RecordRepresentation& record) {
                           const auto found = record.fields().find(nameKey);
                           // Stays empty when the field is absent or not text. The answer is still
                           // applied then: the title is set to nothing and the home button
                           // appears.
                           std::optional<std::string> title;
                           if (found != record.fields().end())
                               if (const auto* text = found->second.stringValue()) title = *text;
                           // The title is captured by value because `record` is only a reference
                           // to the callback's argument. The weak pointer is locked inside the
                           // task, since the controller may go away while the task waits.
                           platform::dispatch::DispatchQueue::main()->async([weakSelf, title] {
                               auto self = weakSelf.lock();
                               if (!self) return;
                               self->setTitle(title);
                               self->addHomeNavigationButton();
                           });
                       });
}

void NolvarenHostingViewController::addHomeNavigationButton() {
    // The controller's navigation item holds the button and the button holds this action, so a
    // strong capture would keep the controller alive through its own button.
    navigationItem().setRightBarButtonItem(std::make_shared<platform::ui::BarButtonItem>(
        nolvarenImage("List Home"), platform::ui::BarButtonStyle::plain, [weakSelf = weakSelf()] {
            if (auto self = weakSelf.lock()) self->addTapped();
        }));
}

void NolvarenHostingViewController::addTapped() {
    if (auto navigationController = this->navigationController()) navigationController->popToRoot(true);
}

}  // namespace nolvaren
