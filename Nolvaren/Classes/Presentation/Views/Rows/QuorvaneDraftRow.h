// One pending draft in the drafts list: the icon of its object type, "Draft Update" or "Draft Creation",
// the plural label and, for a failed upload, its messages (shown as plain text) with Undo and, for a
// resolvable update, Edit. Undo always asks for confirmation first; only the alert's Undo calls
// `onDeleteTap`. A row without errors offers Undo as a trailing swipe action instead.
//
// Reads the draft row record's fields "errors", "operationType", "unresolvable" and "labelPlural".
//
// Thread safety: an immutable value; its body runs on the main thread.
#pragma once

#include "Nolvaren/Export.h"
#include "Platform/Declarative/Component.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nolvaren {

class NOLVAREN_EXPORT QuorvaneDraftRow final : public platform::declarative::Component {
public:
    QuorvaneDraftRow(ravensel::RecordRepresentation record, std::function<void()> onEditTap,
                     std::function<void()> onDeleteTap, bool isFirstRow, bool isLastRow);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    // The record's "errors" when it is a list of texts, else none.
    std::vector<std::string> draftErrors() const;
    // True only for the operation "update".
    bool isUpdateType() const;
    // The negation of "unresolvable" when it is a Bool; false otherwise.
    bool errorsAreResolvable() const;
    // "Draft" and "Update" for updates, "Draft" and "Creation" for every other operation.
    std::string getDraftTitle() const;

private:
    platform::declarative::Element contentLine(bool hasErrors) const;
    platform::declarative::Element icon(bool hasErrors) const;
    platform::declarative::Element errorBlock(const std::vector<std::string>& errors,
                                              const std::function<void()>& askToDiscard) const;

    ravensel::RecordRepresentation record_;
    std::function<void()> onEditTap_;
    std::function<void()> onDeleteTap_;
    bool isFirstRow_;
    bool isLastRow_;
};

}  // namespace nolvaren
