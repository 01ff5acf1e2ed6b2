// A card's title as declarative text: the system font at 20 points, semibold, italic when asked. It sets
// no colour: the text takes its surroundings'.
//
// Thread safety: a value; bodies are built on the main thread.
#pragma once

#include "Jorvale/Export.h"
#include "Platform/Declarative/Component.h"

#include <string>

namespace jorvale {

class JORVALE_EXPORT Title final : public platform::declarative::Component {
public:
    Title(std::string title, bool italics);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

private:
    std::string title_;
    bool italics_;
};

}  // namespace jorvale
