/*
 * Maps device actions to symbol names and back; the way back compares against rawValue, so the two
 * directions can't disagree.
 */
#include "Ravensel/BaseComponents/QVAction.h"

namespace ravensel {

std::string_view rawValue(QVAction action) {
    switch (action) {
        case QVAction::directions: return "map.circle.fill";
        case QVAction::barcode: return "barcode.viewfinder";
        case QVAction::camera: return "camera.circle.fill";
        case QVAction::upload: return "square.and.arrow.up.circle.fill";
    }
    return {};
}

std::optional<QVAction> qvActionFromRawValue(std::string_view text) {
    // A new action must be added here as well, or its name yields nothing.
    for (auto action : {QVAction::directions, QVAction::barcode, QVAction::camera, QVAction::upload}) {
        if (rawValue(action) == text) return action;
    }
    return std::nullopt;
}

}  // namespace ravensel
