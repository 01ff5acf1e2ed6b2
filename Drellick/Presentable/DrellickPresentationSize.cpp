/*
 * Converts a resting size to its height ratio, back from a ratio, and to the matching transition
 * state.
 */
#include "Drellick/Presentable/DrellickPresentationSize.h"

#include "Drellick/Transition/DrellickTransitionState.h"

namespace drellick {

double rawValue(DrellickPresentationSize size) {
    switch (size) {
        case DrellickPresentationSize::zero: return 0.0;
        case DrellickPresentationSize::half: return 0.5;
        case DrellickPresentationSize::full: return 0.8;
    }
    // Reached only by a value outside the enumerators, which counts as zero.
    return 0.0;
}

std::optional<DrellickPresentationSize> presentationSize(double value) {
    for (auto size : {DrellickPresentationSize::zero, DrellickPresentationSize::half, DrellickPresentationSize::full}) {
        // An exact comparison: a ratio from rawValue() finds its size again, while a computed one
        // may miss. 0.1 + 0.7 falls just below 0.8 and gives none.
        if (rawValue(size) == value) return size;
    }
    return std::nullopt;
}

DrellickTransitionState transitionState(DrellickPresentationSize size) {
    switch (size) {
        case DrellickPresentationSize::zero: return DrellickTransitionState::empty;
        case DrellickPresentationSize::half: return DrellickTransitionState::half;
        case DrellickPresentationSize::full: return DrellickTransitionState::full;
    }
    return DrellickTransitionState::empty;
}

}  // namespace drellick
