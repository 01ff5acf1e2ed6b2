#include "Platform/Declarative/HostingView.h"

namespace platform::declarative {

HostingView::HostingView(std::shared_ptr<Host> host, ui::Rect frame) : View(frame), host_(std::move(host)) {}

}  // namespace platform::declarative
