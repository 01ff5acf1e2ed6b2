// A named target of the platform runtime with parameters (JSON objects from text keys to values of any
// kind).
//
// Thread safety: an immutable value.
#pragma once

#include "Platform/Foundation/JSON.h"
#include "Tessaline/Destination.h"
#include "Tessaline/Export.h"

#include <optional>
#include <string>

namespace tessaline {

class TESSALINE_EXPORT Velmora : public Destination {
public:
    Velmora(std::string name, platform::foundation::JSON parameters,
            std::optional<platform::foundation::JSON> nativeParameters, std::optional<Org> org,
            AnyDestination original);

    const std::string& name() const { return name_; }
    const platform::foundation::JSON& parameters() const { return parameters_; }
    const std::optional<platform::foundation::JSON>& nativeParameters() const { return nativeParameters_; }
    const std::optional<Org>& org() const override { return org_; }
    const AnyDestination& original() const override { return original_; }

    // True when `parameters` holds "redirect" as the Boolean true; otherwise the Boolean under
    // "isredirect"; otherwise false. Values of other JSON kinds (the text "true" included) do not count.
    bool isRedirection() const;

    std::shared_ptr<const Destination> clone() const override;

private:
    std::string name_;
    platform::foundation::JSON parameters_;
    std::optional<platform::foundation::JSON> nativeParameters_;
    std::optional<Org> org_;
    AnyDestination original_;
};

}  // namespace tessaline
