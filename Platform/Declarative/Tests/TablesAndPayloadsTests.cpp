// The host's table of tracked identities (records in blocks, an open-addressed index) and the payloads and
// modifier lists that elements share: what they find after inserts, erases and reuse, and that sharing
// never mixes up specs or modifiers.
#include "Platform/Declarative/Builders.h"
#include "Platform/Declarative/ElementPayload.h"
#include "Platform/Declarative/Internal/TrackedTable.h"
#include "Platform/Declarative/Lists.h"
#include "Platform/Declarative/Modifiers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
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

// The opacities of an element's modifiers, in declaration order.
std::vector<double> opacities(const Element& element) {
    std::vector<double> values;
    for (const Opacity* opacity : element.modifiersOf<Opacity>()) values.push_back(opacity->value);
    return values;
}

TEST(SharedModifiers, AnElementThatAddsAModifierChangesNoCopyOfIt) {
    struct Case {
        const char* name;
        // Given the element (opacity 0.1) and a copy of it, adds to one of them or replaces one.
        std::function<void(Element& original, Element& copy)> change;
        std::vector<double> original;
        std::vector<double> copy;
    };
    const std::vector<Case> cases{
        {"the copy adds", [](Element&, Element& copy) { copy.opacity(0.2); }, {0.1}, {0.1, 0.2}},
        {"the original adds", [](Element& original, Element&) { original.opacity(0.2); }, {0.1, 0.2}, {0.1}},
        {"both add", [](Element& original, Element& copy) { original.opacity(0.2).opacity(0.3); copy.opacity(0.4); },
         {0.1, 0.2, 0.3}, {0.1, 0.4}},
        {"a copy of the copy adds",
         [](Element&, Element& copy) {
             Element further = copy;
             further.opacity(0.5);
             EXPECT_EQ(opacities(further), (std::vector<double>{0.1, 0.5}));
         },
         {0.1}, {0.1}},
        {"the copy is assigned another element then adds",
         [](Element&, Element& copy) { copy = text("other").opacity(0.6); copy.opacity(0.7); }, {0.1}, {0.6, 0.7}},
        {"the copy is moved away and the original adds",
         [](Element& original, Element& copy) {
             Element moved = std::move(copy);
             original.opacity(0.8);
             EXPECT_EQ(opacities(moved), (std::vector<double>{0.1}));
             copy = std::move(moved);
         },
         {0.1, 0.8}, {0.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Element original = text("row").opacity(0.1);
        Element copy = original;
        c.change(original, copy);
        EXPECT_EQ(opacities(original), c.original);
        EXPECT_EQ(opacities(copy), c.copy);
    }
    // An element without modifiers shares nothing and reads none.
    Element bare = text("bare");
    const Element bareCopy = bare;
    bare.opacity(0.9);
    EXPECT_TRUE(bareCopy.modifiers().empty());
    EXPECT_EQ(opacities(bare), (std::vector<double>{0.9}));
}

// An action whose copy throws while `refuse` is set, so that copying a modifier list that holds it throws.
struct RefusingAction {
    const bool* refuse;
    explicit RefusingAction(const bool* refuseCopies) : refuse(refuseCopies) {}
    RefusingAction(const RefusingAction& other) : refuse(other.refuse) {
        if (*refuse) throw std::runtime_error("copy refused");
    }
    void operator()() const {}
};

// The element that adds to a shared list copies it first; when that copy throws, both elements keep the list
// they had and nothing of the copy is left behind (the leak checker of the address-sanitized build sees any).
TEST(SharedModifiers, AnAddWhoseCopyThrowsLeavesBothElementsAsTheyWere) {
    bool refuse = false;
    Element original = text("row").opacity(0.1).onAppear(RefusingAction(&refuse));
    Element copy = original;
    refuse = true;
    EXPECT_THROW(copy.opacity(0.2), std::runtime_error);
    EXPECT_THROW(original.opacity(0.3), std::runtime_error);
    refuse = false;
    EXPECT_EQ(opacities(original), (std::vector<double>{0.1}));
    EXPECT_EQ(opacities(copy), (std::vector<double>{0.1}));
    copy.opacity(0.4);
    EXPECT_EQ(opacities(copy), (std::vector<double>{0.1, 0.4}));
    EXPECT_EQ(opacities(original), (std::vector<double>{0.1}));
    EXPECT_EQ(original.modifiers().size(), 2u);
}

// An element whose list no copy shares appends to it in place: rows chain many modifiers, and a new list
// at each add would copy every modifier declared before it. A full list moves into one twice its size, so
// a chain of n modifiers makes about log2(n) lists.
TEST(SharedModifiers, AnElementNoCopySharesAddsToItsOwnList) {
    Element row = text("row").opacity(0.1);
    const Modifier* list = row.modifiers().data();
    row.opacity(0.2).padding(4).opacity(0.3);
    EXPECT_EQ(row.modifiers().data(), list);
    Element moved = std::move(row);
    EXPECT_EQ(moved.modifiers().data(), list);
    std::vector<const Modifier*> places{list};
    for (int add = 0; add < 60; ++add) {
        moved.opacity(1);
        if (moved.modifiers().data() != places.back()) places.push_back(moved.modifiers().data());
    }
    EXPECT_LE(places.size(), 5u) << "64 modifiers in at most 5 lists";
    EXPECT_EQ(moved.modifiers().size(), 64u);
    EXPECT_EQ(opacities(moved).front(), 0.1);
    EXPECT_NE(moved.modifier<Padding>(), nullptr);
}

// Every way of sharing an element's list (after adds made in place) keeps the later adds of either side
// from the other.
TEST(SharedModifiers, EveryWayOfSharingAListKeepsLaterAddsApart) {
    const std::pair<const char*, std::function<Element(const Element&)>> ways[] = {
        {"a copy", [](const Element& original) { return Element(original); }},
        {"an assignment over an element with modifiers of its own",
         [](const Element& original) {
             Element assigned = text("other").opacity(0.9).opacity(0.8);
             assigned = original;
             return assigned;
         }},
        {"a copy of a copy that is gone",
         [](const Element& original) {
             auto first = std::make_unique<Element>(original);
             Element second = *first;
             first.reset();
             return second;
         }},
        {"a copy moved on",
         [](const Element& original) {
             Element copy = original;
             Element moved = std::move(copy);
             return moved;
         }},
        {"a copy held by a function",
         [](const Element& original) {
             const std::function<Element()> later = [copy = original] { return copy; };
             return later();
         }},
    };
    for (const auto& [name, share] : ways) {
        SCOPED_TRACE(name);
        Element original = text("row").opacity(0.1);
        original.opacity(0.2);
        Element sharer = share(original);
        original.opacity(0.3);
        EXPECT_EQ(opacities(sharer), (std::vector<double>{0.1, 0.2}));
        sharer.opacity(0.4).opacity(0.5);
        EXPECT_EQ(opacities(original), (std::vector<double>{0.1, 0.2, 0.3}));
        EXPECT_EQ(opacities(sharer), (std::vector<double>{0.1, 0.2, 0.4, 0.5}));
    }
}

TEST(SharedModifiers, CopiesDroppedOnOtherThreadsLeaveTheAddingElementAWholeList) {
    // Each round hands copies to threads that read and drop them while the original adds to its own list.
    for (int round = 0; round < 50; ++round) {
        Element original = text("row").opacity(0.1).padding(4);
        std::vector<std::thread> readers;
        for (int reader = 0; reader < 3; ++reader) {
            readers.emplace_back([copy = original]() mutable {
                EXPECT_EQ(opacities(copy), (std::vector<double>{0.1}));
                copy = Element();
            });
        }
        original.opacity(0.2);
        for (std::thread& reader : readers) reader.join();
        EXPECT_EQ(opacities(original), (std::vector<double>{0.1, 0.2}));
        EXPECT_NE(original.modifier<Padding>(), nullptr);
    }
}

}  // namespace
}  // namespace platform::declarative::testing
