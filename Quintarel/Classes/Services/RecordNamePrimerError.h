// Why a record-name lookup gave no names: no data service could be reached (`noDastrelService`) or an
// answered record could not be read (`noDastrelMetadata`). `noLayoutData` is never reported.
//
// Thread safety: immutable.
#pragma once

#include "Platform/Foundation/Error.h"
#include "Quintarel/Export.h"

#include <string>

namespace quintarel {

class QUINTAREL_EXPORT RecordNamePrimerError : public platform::foundation::Error {
public:
    enum class Kind { noLayoutData, noDastrelMetadata, noDastrelService };

    explicit RecordNamePrimerError(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    std::string description() const override;

private:
    Kind kind_;
};

}  // namespace quintarel
