// A home card content whose normal body is the declarative stencil, so that MobileHomeCard can show a
// loading placeholder card. It starts in state none with no messages, no unconfigured type and no footer;
// a host that sets an empty state and its message gets the card's message view instead.
//
// Thread safety: a value; main thread, like the cards that show it.
#pragma once

#include "Jorvale/Export.h"
#include "Jorvale/HomeCard/CardBodyDisplayable.h"
#include "Jorvale/Stencil/MobileHomeStencilImage.h"

#include <optional>
#include <string>

namespace jorvale {

class JORVALE_EXPORT MobileHomeStencilImageCardBody final : public CardBodyDisplayable {
public:
    std::optional<std::string> errorMessage() const override { return errorMessage_; }
    std::optional<std::string> emptyMessage() const override { return emptyMessage_; }
    std::optional<std::string> unconfiguredType() const override { return unconfiguredType_; }
    EmptyCardState state() const override { return state_; }
    platform::declarative::Element normalBody() const override;
    std::optional<platform::declarative::Element> footer() const override { return footer_; }

    void setErrorMessage(std::optional<std::string> message) { errorMessage_ = std::move(message); }
    void setEmptyMessage(std::optional<std::string> message) { emptyMessage_ = std::move(message); }
    void setUnconfiguredType(std::optional<std::string> type) { unconfiguredType_ = std::move(type); }
    void setState(EmptyCardState state) { state_ = state; }
    void setNormalBody(MobileHomeStencilImage body) { normalBody_ = std::move(body); }
    void setFooter(std::optional<platform::declarative::Element> footer) { footer_ = std::move(footer); }

private:
    std::optional<std::string> errorMessage_, emptyMessage_, unconfiguredType_;
    EmptyCardState state_ = EmptyCardState::none;
    MobileHomeStencilImage normalBody_;
    std::optional<platform::declarative::Element> footer_;
};

}  // namespace jorvale
