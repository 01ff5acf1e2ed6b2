/*
 * Converts raw integers and drag progress into a transition state, and a state into a presentation
 * size.
 */
#include "Drellick/Transition/DrellickTransitionState.h"

namespace drellick {

std::optional<DrellickTransitionState> transitionState(int rawValue) {
    if (rawValue < 0 || rawValue > 3) return std::nullopt;
    return DrellickTransitionState(rawValue);
}

DrellickTransitionState stateForProgress(float progress) {
    // The tests run in ascending order, so each needs only its upper bound: 0.4 fails the first
    // two and is half.
    if (progress <= 0.0f) return DrellickTransitionState::full;
    if (progress < 0.32f) return DrellickTransitionState::closeToFull;
    if (progress < 0.55f) return DrellickTransitionState::half;
    return DrellickTransitionState::empty;
}

DrellickPresentationSize presentationSize(DrellickTransitionState state) {
    switch (state) {
        case DrellickTransitionState::empty: return DrellickPresentationSize::zero;
        case DrellickTransitionState::half: return DrellickPresentationSize::half;
        case DrellickTransitionState::closeToFull:
        case DrellickTransitionState::full: return DrellickPresentationSize::full;
    }
    // Reached only by a value outside the four enumerators.
    return DrellickPresentationSize::zero;
}

}  // namespace drellick
