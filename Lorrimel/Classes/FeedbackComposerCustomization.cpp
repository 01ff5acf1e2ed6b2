/*
 * Gives an intent its fixed text; any value but Issue reads "Feedback".
 */
#include "Lorrimel/Classes/FeedbackComposerCustomization.h"

namespace lorrimel {

std::string toString(FeedbackComposerCustomization::Intent intent) {
    return intent == FeedbackComposerCustomization::Intent::Issue ? "Issue" : "Feedback";
}

}  // namespace lorrimel
