// What the components show of an object type: its API name, singular and plural labels and theme. Made
// by a DataProvider's objectInfo operation.
//
// Thread safety: an immutable value.
#pragma once

#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/ThemeRepresentation.h"

#include <string>

namespace ravensel {

class RAVENSEL_EXPORT ObjectRepresentation {
public:
    ObjectRepresentation(std::string objectType, std::string label, std::string labelPlural, ThemeRepresentation theme)
        : objectType_(std::move(objectType)),
          label_(std::move(label)),
          labelPlural_(std::move(labelPlural)),
          theme_(std::move(theme)) {}

    const std::string& objectType() const { return objectType_; }
    const std::string& label() const { return label_; }
    const std::string& labelPlural() const { return labelPlural_; }
    const ThemeRepresentation& theme() const { return theme_; }

private:
    std::string objectType_;
    std::string label_;
    std::string labelPlural_;
    ThemeRepresentation theme_;
};

}  // namespace ravensel
