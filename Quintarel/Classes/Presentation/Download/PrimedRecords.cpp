/*
 * Turns the primed records into JSON and back, checking only the outer shape here and leaving each
 * type's list to that list's own conversion.
 */
#include "Quintarel/Classes/Presentation/Download/PrimedRecords.h"

#include "Platform/Foundation/JSON.h"

namespace quintarel {

PrimedRecords::PrimedRecords(Records records) : records(*this, std::move(records)) {}

std::shared_ptr<PrimedRecords> PrimedRecords::decode(const platform::foundation::JSON& json) {
    const platform::foundation::JSON& table = json.at("records");
    if (!table.is_object()) {
        throw platform::foundation::JSON::type_error::create(302, "records needs an object", &table);
    }
    return std::make_shared<PrimedRecords>(table.get<Records>());
}

platform::foundation::JSON PrimedRecords::encode() const {
    // Created as an object outright: a plain JSON value starts as null, so an empty map would
    // encode "records" as null, which decode refuses.
    platform::foundation::JSON table = platform::foundation::JSON::object();
    records.read([&](const Records& all) {
        for (const auto& [type, list] : all) table[type] = list;
    });
    return platform::foundation::JSON{{"records", std::move(table)}};
}

bool PrimedRecords::operator==(const PrimedRecords& other) const { return records.get() == other.records.get(); }

}  // namespace quintarel
