// The schema of the record store's database: from schema version to the statements that bring a
// database up to it. These statements are a persisted format: databases made by them must stay readable
// by every later build, so they never change once released.
#pragma once

#include "Dastrel/Export.h"
#include "Dastrel/Sources/SqliteStore/SQLiteConnection.h"

namespace dastrel {

DASTREL_EXPORT const SQLiteConnection::Migrations& MIGRATIONS();

}  // namespace dastrel
