/*
 * Searches a tree of layout nodes recursively and counts the direct children of the match. The
 * returned pointer refers into the caller's tree, so it is valid only while that tree exists
 * unchanged.
 */
#include "Ravensel/Utilities/UVMViewLookup.h"

namespace ravensel {

const kestrimo::UVMView* viewByDefinition(const kestrimo::UVMView& view, std::string_view definition) {
    if (view.definition == definition) return &view;
    if (!view.regions.components) return nullptr;
    for (const auto& child : view.regions.components->components) {
        // The first hit ends the search; later siblings are not visited.
        if (const auto* found = viewByDefinition(child, definition)) return found;
    }
    return nullptr;
}

std::uint32_t getChildViewCount(const kestrimo::UVMView& view, std::string_view definition) {
    const auto* found = viewByDefinition(view, definition);
    if (!found || !found->regions.components) return 0;
    return static_cast<std::uint32_t>(found->regions.components->components.size());
}

}  // namespace ravensel
