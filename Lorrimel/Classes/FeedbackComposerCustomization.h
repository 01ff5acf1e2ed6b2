// What the host sets on a feedback composer: its title, the related options and intent written into the
// mail, and the mail's subject and only recipient.
//
// Thread safety: a value type.
#pragma once

#include "Lorrimel/Export.h"

#include <string>
#include <vector>

namespace lorrimel {

struct LORRIMEL_EXPORT FeedbackComposerCustomization {
    enum class Intent { Feedback, Issue };

    std::string title;
    std::vector<std::string> relatedOptions;
    std::string subject;
    std::string emailRecipient;
    Intent intent = Intent::Feedback;
};

// "Feedback" or "Issue".
LORRIMEL_EXPORT std::string toString(FeedbackComposerCustomization::Intent intent);

}  // namespace lorrimel
