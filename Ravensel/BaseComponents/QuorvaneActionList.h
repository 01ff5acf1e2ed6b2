// A grouped list under a title header, one tappable row (QuorvaneActionRow) per record; a tap hands the
// tapped record's objectType to `tapAction`. The record list's quick-action sheet shows the quick actions
// of its object type with it, so a tap passes the action's API name.
//
// Thread safety: a value; built and tapped on the main thread.
#pragma once

#include "Platform/Declarative/Component.h"
#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/RecordRepresentation.h"

#include <functional>
#include <string>
#include <vector>

namespace ravensel {

class RAVENSEL_EXPORT QuorvaneActionList final : public platform::declarative::Component {
public:
    QuorvaneActionList(std::string title, std::vector<RecordRepresentation> records,
                       std::function<void(const std::string&)> tapAction);

    platform::declarative::Element body(platform::declarative::BuildContext& ctx) const override;

    const std::string title;
    const std::vector<RecordRepresentation> records;
    const std::function<void(const std::string&)> tapAction;

private:
    platform::declarative::Element listHeader() const;
    std::vector<platform::declarative::Element> actionRows(std::size_t size) const;
    platform::declarative::Element actionRow(const RecordRepresentation& record, bool isLast) const;
};

}  // namespace ravensel
