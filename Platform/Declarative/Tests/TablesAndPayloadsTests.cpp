// The host's table of tracked identities (records in blocks, an open-addressed index) and the payloads that
// builders share: what they find after inserts, erases and reuse, and that sharing never mixes up specs.
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/TrackedTable.h"
#include "Platform/Declarative/Lists.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::declarative::testing {
namespace {

using internal::KeyPath;
using internal::TrackedTable;

struct Record {
    std::string key;
    uint64_t hash = 0;
    uint32_t slot = 0;
    std::string value;
    std::shared_ptr<int> held;
};

std::string keyOf(int index) { return "root/" + std::to_string(index) + "/ravensel::UVMMap"; }

TEST(TrackedTable, FindsWhatItHoldsThroughInsertsErasesAndReuse) {
    struct Step {
        const char* name;
        int inserted;
        int erasedEvery;  // erase keys whose index is a multiple of this (0: none)
        bool releaseBetween;
        int reinserted;  // after erasing, insert this many new keys
    };
    const std::vector<Step> steps{
        {"a few, none erased", 5, 0, false, 0},
        {"enough to grow the index and the blocks", 2000, 0, false, 0},
        {"every third erased, then released", 600, 3, true, 0},
        {"erased and new keys in the freed slots", 600, 2, true, 400},
        {"erased without release, then new keys", 300, 2, false, 300},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        TrackedTable<Record> table;
        std::vector<Record*> made;
        for (int index = 0; index < step.inserted; ++index) {
            auto [record, arrived] = table.findOrInsert(KeyPath(keyOf(index)));
            ASSERT_TRUE(arrived);
            record->value = "v" + std::to_string(index);
            made.push_back(record);
        }
        for (int index = 0; index < step.inserted; ++index) {
            auto [record, arrived] = table.findOrInsert(KeyPath(keyOf(index)));
            EXPECT_FALSE(arrived);
            EXPECT_EQ(record, made[index]);
            EXPECT_EQ(table.at(record->slot), record);
        }
        std::vector<uint32_t> freedSlots;
        if (step.erasedEvery > 0) {
            for (int index = 0; index < step.inserted; index += step.erasedEvery) {
                freedSlots.push_back(made[index]->slot);
                table.erase(*made[index]);
            }
            // Erased records stay readable until release.
            for (int index = 0; index < step.inserted; index += step.erasedEvery) {
                EXPECT_EQ(made[index]->value, "v" + std::to_string(index));
                EXPECT_EQ(table.find(keyOf(index)), nullptr);
            }
            for (uint32_t slot : freedSlots) {
                EXPECT_EQ(table.at(slot), nullptr);
            }
        }
        if (step.releaseBetween) {
            table.release();
        }
        for (int extra = 0; extra < step.reinserted; ++extra) {
            auto [record, arrived] = table.findOrInsert(KeyPath("new/" + std::to_string(extra)));
            ASSERT_TRUE(arrived);
            // A reused record starts empty.
            EXPECT_EQ(record->value, "");
            EXPECT_EQ(record->key, "new/" + std::to_string(extra));
            record->value = "n" + std::to_string(extra);
        }
        for (int index = 0; index < step.inserted; ++index) {
            const bool erased = step.erasedEvery > 0 && index % step.erasedEvery == 0;
            Record* found = table.find(keyOf(index));
            if (erased) {
                EXPECT_EQ(found, nullptr) << keyOf(index);
            } else {
                ASSERT_NE(found, nullptr) << keyOf(index);
                EXPECT_EQ(found->value, "v" + std::to_string(index));
            }
        }
        for (int extra = 0; extra < step.reinserted; ++extra) {
            Record* found = table.find("new/" + std::to_string(extra));
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->value, "n" + std::to_string(extra));
        }
        int visited = 0;
        table.forEach([&](Record&) { ++visited; });
        const int erasedCount = step.erasedEvery > 0 ? (step.inserted + step.erasedEvery - 1) / step.erasedEvery : 0;
        EXPECT_EQ(visited, step.inserted - erasedCount + step.reinserted);
    }
}

TEST(TrackedTable, ReleaseDropsWhatErasedRecordsHeldAndClearEmptiesTheTable) {
    TrackedTable<Record> table;
    auto counter = std::make_shared<int>(0);
    Record* kept = table.findOrInsert(KeyPath("kept")).first;
    Record* gone = table.findOrInsert(KeyPath("gone")).first;
    kept->held = counter;
    gone->held = counter;
    EXPECT_EQ(counter.use_count(), 3);
    table.erase(*gone);
    EXPECT_EQ(counter.use_count(), 3);  // still readable before release
    table.release();
    EXPECT_EQ(counter.use_count(), 2);
    EXPECT_EQ(table.find("kept"), kept);
    table.clear();
    EXPECT_EQ(counter.use_count(), 1);
    EXPECT_EQ(table.find("kept"), nullptr);
    // Usable again after clear.
    auto [again, arrived] = table.findOrInsert(KeyPath("kept"));
    EXPECT_TRUE(arrived);
    EXPECT_EQ(table.find("kept"), again);
}

TEST(SharedPayloads, EachStackKeepsItsOwnSpecWhateverWasBuiltBefore) {
    // More distinct specs than builders keep, interleaved and repeated.
    std::vector<StackSpec> specs;
    for (int spacing = 0; spacing < 6; ++spacing) {
        specs.push_back(StackSpec{Alignment::leading, double(spacing)});
        specs.push_back(StackSpec{Alignment::top, std::nullopt});
        specs.push_back(StackSpec{Alignment::trailing, double(spacing) + 0.5});
    }
    for (int round = 0; round < 3; ++round) {
        for (const StackSpec& spec : specs) {
            const Element plain = vstack(spec, text("a"));
            const Element lazy = lazyVStack(spec, text("b"));
            EXPECT_EQ(plain.spec<StackSpec>().alignment, spec.alignment);
            EXPECT_EQ(plain.spec<StackSpec>().spacing, spec.spacing);
            EXPECT_FALSE(plain.spec<StackSpec>().lazy);
            EXPECT_EQ(lazy.spec<StackSpec>().alignment, spec.alignment);
            EXPECT_EQ(lazy.spec<StackSpec>().spacing, spec.spacing);
            EXPECT_TRUE(lazy.spec<StackSpec>().lazy);
            EXPECT_FALSE(lazy.spec<StackSpec>().window.has_value());
        }
    }
    RowWindow window{0, 2, 5, 0, 1};
    const Element windowed = stack(ElementKind::vstack, StackSpec{Alignment::leading, 0, true, window}, {});
    EXPECT_EQ(windowed.spec<StackSpec>().window, window);
    EXPECT_FALSE(lazyVStack(StackSpec{Alignment::leading, 0}).spec<StackSpec>().window.has_value());
}

TEST(SharedPayloads, PlainElementsReadTheirDefaultSpecs) {
    EXPECT_FALSE(spacer().spec<SpacerSpec>().minLength.has_value());
    EXPECT_EQ(spacer(12).spec<SpacerSpec>().minLength, 12);
    EXPECT_FALSE(spacer().spec<SpacerSpec>().minLength.has_value());
    EXPECT_EQ(rectangle().spec<ShapeSpec>().kind, ShapeKind::rectangle);
    EXPECT_EQ(circle().spec<ShapeSpec>().kind, ShapeKind::circle);
    EXPECT_EQ(rectangle().spec<ShapeSpec>().kind, ShapeKind::rectangle);
    // Elements without a payload answer the empty one.
    EXPECT_NO_THROW(Element().spec<std::monostate>());
    EXPECT_NO_THROW(group(text("x")).spec<std::monostate>());
    EXPECT_NO_THROW(divider().spec<std::monostate>());
    EXPECT_THROW(Element().spec<TextSpec>(), std::bad_variant_access);
}

}  // namespace
}  // namespace platform::declarative::testing
