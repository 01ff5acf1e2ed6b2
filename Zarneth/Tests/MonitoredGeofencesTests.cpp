/*
 * Checks how geofences are stored by id in the key store, and how adding, saving, updating and
 * removing treat ids that exist, are missing or are empty. The store is one shared object, so each
 * test points the application data at a temporary directory that is emptied before and deleted
 * after it.
 */
#include "Platform/Foundation/ApplicationData.h"
#include "Zarneth/MonitoredGeofences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace zarneth {
namespace {

using platform::security::KeyStore;

class MonitoredGeofencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        root = std::filesystem::temp_directory_path() / ("zarneth-store-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        platform::foundation::ApplicationData::setRoot(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
    MonitoredGeofences& store = MonitoredGeofences::shared();
    // The two geofences differ in every field, so a comparison shows clearly which one is stored.
    Geofence first{1, 2, 100, true, false, "first", false};
    Geofence second{3, 4, 200, false, true, "second", true};
};

TEST_F(MonitoredGeofencesTest, AddSavesThenReplacesAndIgnoresEmptyIds) {
    EXPECT_TRUE(store.getAll().empty());
    EXPECT_FALSE(store.add(first, ""));
    EXPECT_TRUE(store.add(first, "A"));
    EXPECT_TRUE(store.add(second, "A"));
    EXPECT_EQ(store.getById("A"), second);
    EXPECT_EQ(store.getAll().size(), 1u);
    EXPECT_FALSE(store.getById("B"));
}

// Where add() would overwrite, save() refuses an id in use and update() refuses an unknown one.
// Each prints its own status number, and the first geofence stays in place.
TEST_F(MonitoredGeofencesTest, SaveNeverReplacesAndSaysWhy) {
    ASSERT_TRUE(store.save(first, "A"));
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(store.save(second, "A"));
    EXPECT_FALSE(store.update(second, "missing"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Error saving monitored geofence: -25299\nError updating geofence -25300\n");
    EXPECT_EQ(store.getById("A"), first);
}

TEST_F(MonitoredGeofencesTest, UnreadableItemsAreSkippedAndOtherServicesKept) {
    store.add(first, "A");
    store.add(second, "B");
    // Written past the store to plant an entry that cannot be parsed: getAll() returns 2 of the 3
    // items.
    KeyStore::standard().setItem("not json", MonitoredGeofences::kServer, "C");
    KeyStore::standard().setItem("secret", "OtherServer", "A");
    auto all = store.getAll();
    EXPECT_EQ(all.size(), 2u);
    EXPECT_EQ(all.at("B"), second);
    EXPECT_FALSE(store.getById("C"));

    ::testing::internal::CaptureStdout();
    // Removing an unknown id counts as success and prints nothing.
    EXPECT_TRUE(store.removeById("never stored"));
    EXPECT_TRUE(store.removeById("A"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(store.removeAll());
    EXPECT_TRUE(store.getAll().empty());
    // removeAll() also clears the unreadable entry, but leaves the same id "A" under another
    // server alone.
    EXPECT_FALSE(KeyStore::standard().item(MonitoredGeofences::kServer, "C"));
    EXPECT_TRUE(KeyStore::standard().item("OtherServer", "A"));
}

}  // namespace
}  // namespace zarneth
