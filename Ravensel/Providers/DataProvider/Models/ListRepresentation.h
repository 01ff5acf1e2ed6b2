// The typed model of a whole record-list response: the list's label, its reference (list id and object
// type), its display columns, and its rows.
//
//   {"info": {"label": text, "listReference": {"id": text, "objectApiName": text},
//             "displayColumns": [ListDisplayColumns...]},
//    "records": {"records": [ListRecord...]}}
//
// Read from JSON only. Every member is required: a missing, null or mistyped one throws
// kestrimo::DecodingError and fails the whole response (rows themselves are read leniently, ListRecord.h).
//
// Thread safety: value types.
#pragma once

#include "Kestrimo/UVM/CodingPath.h"
#include "Platform/Foundation/JSONFwd.h"
#include "Ravensel/Export.h"
#include "Ravensel/Providers/DataProvider/Models/ListDisplayColumns.h"
#include "Ravensel/Providers/DataProvider/Models/ListRecord.h"

#include <string>
#include <vector>

namespace ravensel {

struct RAVENSEL_EXPORT ListReference {
    std::string id;             // the list's id
    std::string objectApiName;  // the listed object type

    ListReference(std::string id, std::string objectApiName)
        : id(std::move(id)), objectApiName(std::move(objectApiName)) {}
    static ListReference fromJSON(const platform::foundation::JSON& value, const kestrimo::CodingPath& path);
};

struct RAVENSEL_EXPORT ListInfo {
    std::string label;
    ListReference listReference;
    std::vector<ListDisplayColumns> displayColumns;

    ListInfo(std::string label, ListReference listReference, std::vector<ListDisplayColumns> displayColumns)
        : label(std::move(label)), listReference(std::move(listReference)), displayColumns(std::move(displayColumns)) {}
    static ListInfo fromJSON(const platform::foundation::JSON& value, const kestrimo::CodingPath& path);
};

struct RAVENSEL_EXPORT ListRecords {
    std::vector<ListRecord> records;

    explicit ListRecords(std::vector<ListRecord> records) : records(std::move(records)) {}
    static ListRecords fromJSON(const platform::foundation::JSON& value, const kestrimo::CodingPath& path);
};

struct RAVENSEL_EXPORT ListRepresentation {
    ListInfo info;
    ListRecords records;

    ListRepresentation(ListInfo info, ListRecords records) : info(std::move(info)), records(std::move(records)) {}
    static ListRepresentation fromJSON(const platform::foundation::JSON& value, const kestrimo::CodingPath& path);
};

}  // namespace ravensel
