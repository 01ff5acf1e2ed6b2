/*
 * Checks how primed records turn into list rows, and how the offline search page finds them,
 * remembers picks and restores those picks from a cache. Two tests work on the conversion and the
 * list model alone; the others share a fixture that puts six fixed records into one primer view
 * model and gives search models that view model and an in-memory cache. Both outlive a single
 * search model, so a test can build a second model to see what the first one saved. Search results
 * are read after setting a term and then asking for an update, in that order.
 */
#include "Quintarel/Classes/Presentation/Download/PrimerViewModel.h"
#include "Quintarel/Classes/Presentation/Utils/PackletRecordUtils.h"
#include "Quintarel/Classes/Presentation/ViewModels/PackletSearchListViewModel.h"
#include "Quintarel/Classes/Presentation/ViewModels/RecordsListViewModel.h"

#include "Platform/Dispatch/MainQueue.h"
#include "Quintarel/Tests/QuintarelTestSupport.h"
#include "TestSupport/NestedJSON.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace quintarel {
namespace {

using kestrimo::FreeJSONObject;
using ravensel::RecordRepresentation;
using ravensel::SearchState;

ObjectTypeInfo accountInfo() { return ObjectTypeInfo{"Account", "https://icons/account.png", "5867E8", "Accounts", {}, true}; }

PrimedRecordModel primed(std::string id, std::string name, std::string subtitle) {
    return PrimedRecordModel{std::move(id), std::move(name), std::move(subtitle), {}};
}

TEST(PackletRecordUtilsTest, APrimedRecordBecomesARowRecordWithFlatNameAndSubtitle) {
    const auto withInfo =
        PackletRecordUtils::primedRecordToRecordRepresentation(primed("001", "Acme", ""), "Account", accountInfo());
    EXPECT_EQ(withInfo.recordId(), "001");
    EXPECT_EQ(withInfo.objectType(), "Account");
    EXPECT_EQ(withInfo.iconUrl(), "https://icons/account.png");
    EXPECT_EQ(withInfo.iconColor(), "5867E8");
    // An empty subtitle is kept as an empty string instead of being left out, so the row still has
    // both fields.
    EXPECT_EQ(withInfo.fields(), (FreeJSONObject{{"Name", "Acme"}, {"Subtitle", ""}}));
    // Unlike the field object above, this is a vector, so order counts: Name has to come before
    // Subtitle.
    EXPECT_EQ(withInfo.displayFields(), (std::vector<ravensel::ListDisplayColumns>{{"Name", "Acme"}, {"Subtitle", ""}}));
    // The assert ends the test here if the mapping is missing, before the next line dereferences
    // it. The main field resolves to Name and the first sub field to Subtitle.
    ASSERT_TRUE(withInfo.getValueForMappedField("mainField"));
    EXPECT_EQ(*withInfo.getValueForMappedField("mainField")->stringValue(), "Acme");
    EXPECT_EQ(*withInfo.getValueForMappedField("subField1")->stringValue(), "");

    // The type passed in wins over the info's; without info there is no icon, so the two differ.
    const auto withoutInfo =
        PackletRecordUtils::primedRecordToRecordRepresentation(primed("001", "Acme", ""), "Account", std::nullopt);
    EXPECT_FALSE(withoutInfo.iconUrl());
    EXPECT_FALSE(withoutInfo.iconColor());
    EXPECT_NE(withInfo, withoutInfo);
    EXPECT_EQ(PackletRecordUtils::primedRecordToRecordRepresentation(primed("001", "A", "B"), "Contact", accountInfo())
                  .objectType(),
              "Contact");
}

TEST(RecordsListViewModelTest, ValuesAreStoredPlainlyAndReloadKeepsThem) {
    RecordsListViewModel model(
        {PackletRecordUtils::primedRecordToRecordRepresentation(primed("001", "Acme", "x"), "Account", std::nullopt)}, 58,
        ravensel::LoadingState::complete);
    int announcements = 0;
    auto subscription = model.objectWillChange().sink([&](auto) { ++announcements; });
    model.reload();
    EXPECT_EQ(model.records().size(), 1u);
    EXPECT_EQ(model.rowHeight(), 58);
    EXPECT_EQ(model.loadingState(), ravensel::LoadingState::complete);
    model.setRecords({});
    model.setLoadingState(ravensel::LoadingState::empty);
    // Neither the reload nor the two setters announce anything, so code listening to this
    // publisher would not hear of new records or a new loading state.
    EXPECT_EQ(announcements, 0);
}

// A primer view model with fixed primed records (no primer behind it) and a cache for the recent picks.
class OfflineSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::dispatch::MainQueue::drain();  // the model's start-up, which finds no primer
        // The texts overlap across records and types: "Acme" is in the names of 001 and 101 but
        // only in the subtitle of 002, while "Initech" is the name of 003 and the subtitle of 102.
        primerViewModel->primedRecords = std::make_shared<PrimedRecords>(PrimedRecords::Records{
            {"Account",
             {primed("001", "ACME Corp", "Seattle"), primed("002", "Globex", "Acme Ltd"),
              primed("003", "Initech", "San Jose"), primed("004", "Café Noir", "Paris")}},
            {"Contact", {primed("101", "Acme Person", ""), primed("102", "Bob", "Initech")}},
        });
        // Only Account gets a status with type info. Contact has none, yet its records are still
        // searched, as 101 among the "acme" results shows.
        primerViewModel->progressStatus = std::make_shared<PrimingProgressStatus>(PrimingProgressStatus::Objects{
            {"Account", std::make_shared<PrimingCategoryProgressStatus>("Account", 4, 4, std::nullopt, accountInfo(),
                                                                        PrimingStatus::inProgress())}});
    }

    // Builds a new search model over the shared view model and cache. Restoring picks can itself
    // write to the cache when some of them are no longer primed, so tests that count saves must
    // also count the models they build.
    std::shared_ptr<PackletSearchListViewModel> makeModel(FreeJSONObject properties = {}) {
        const kestrimo::UVMView node("packlet/searchList", std::nullopt, std::move(properties),
                                     kestrimo::UVMRegions(std::nullopt));
        return std::make_shared<PackletSearchListViewModel>(
            node, ravensel::ComponentContext(std::nullopt, nullptr, api), primerViewModel);
    }

    static std::vector<std::string> idsOf(const std::vector<RecordRepresentation>& records) {
        std::vector<std::string> ids;
        for (const auto& record : records) ids.push_back(record.recordId());
        return ids;
    }

    // Takes the record from a throwaway model's full list. The id must be primed at the time of
    // the call; otherwise this throws, and the test fails instead of tapping nothing.
    RecordRepresentation record(const std::string& id) {
        auto model = makeModel();
        for (const auto& candidate : model->allRecords())
            if (candidate.recordId() == id) return candidate;
        throw std::logic_error("no record " + id);
    }

    // Parses the stored text itself, so it shows what was written and not what a model holds in
    // memory. An entry must already exist, because the loaded value is dereferenced without a
    // check.
    std::vector<std::string> cachedPickIds() {
        std::vector<std::string> ids;
        for (const auto& pick : platform::foundation::JSON::parse(*cache->load("recentlySearchedRecords")))
            ids.push_back(pick.at("recordId").get<std::string>());
        return ids;
    }

    std::shared_ptr<PrimerViewModel> primerViewModel = PrimerViewModel::make(nullptr);
    std::shared_ptr<testsupport::InMemoryCache> cache = std::make_shared<testsupport::InMemoryCache>();
    // Members are initialised in declaration order, so the cache must stay declared above this
    // line.
    std::shared_ptr<tessaline::PlatformAPI> api = testing::makePlatformAPI(cache, nullptr);
};

TEST_F(OfflineSearchTest, ResultsMatchNameOrSubtitleByFoldedCaseInPrimedOrder) {
    struct Case {
        const char* term;
        const char* entityType;  // the node's "entityType"
        std::vector<std::string> ids;
        SearchState state;
    };
    // An empty entity type means no filter. "INITECH" on a Contact page gives only 102, through
    // its subtitle, because the filter removes 003. A single space is a real term, not an empty
    // one: it matches 003 through "San Jose" but not 102, so name and subtitle are not joined with
    // a space before matching.
    const std::vector<Case> cases{
        {"", "", {}, SearchState::noRecentSearchResults},
        {"acme", "", {"001", "002", "101"}, SearchState::searchResults},
        {"acme", "Account", {"001", "002"}, SearchState::searchResults},
        {"INITECH", "Contact", {"102"}, SearchState::searchResults},
        {" ", "", {"001", "002", "003", "004", "101"}, SearchState::searchResults},  // not "Bob", "Initech"
        {"CAFÉ", "", {"004"}, SearchState::searchResults},
        {"cafe", "", {}, SearchState::noSearchResults},  // accents count
        {"zzz", "Account", {}, SearchState::noSearchResults},
    };
    for (const auto& [term, entityType, ids, state] : cases) {
        auto model = makeModel({{"entityType", entityType}});
        model->setSearchTerm(term);
        // Records and state are read straight after this call, without draining the main queue, so
        // the update has to finish before it returns.
        model->updateResults();
        EXPECT_EQ(idsOf(model->records()), ids) << term << " / " << entityType;
        EXPECT_EQ(model->searchState(), state) << term << " / " << entityType;
    }
}

TEST_F(OfflineSearchTest, TheNodeGivesTheHintAndANonEmptyEntityType) {
    auto model = makeModel({{"searchHint", "Find offline"}, {"entityType", "Account"}});
    EXPECT_EQ(model->searchHint(), "Find offline");
    EXPECT_EQ(model->entityType(), "Account");
    // A hint that is not a string falls back to the default text, and an empty entity type reads
    // as no type at all.
    auto plain = makeModel({{"searchHint", 3}, {"entityType", ""}});
    EXPECT_EQ(plain->searchHint(), "Search");
    EXPECT_FALSE(plain->entityType());
}

TEST_F(OfflineSearchTest, PicksMoveToTheFrontAreSavedAndShownPerObjectType) {
    auto model = makeModel();
    model->onSearchResultTapped(record("001"));
    model->onSearchResultTapped(record("101"));
    // Picking 001 again moves its entry instead of adding a second one: the list goes from 001, to
    // 101 and 001, to 001 and 101.
    model->onSearchResultTapped(record("001"));
    EXPECT_EQ(idsOf(model->recentlySearchedRecords()), (std::vector<std::string>{"001", "101"}));
    // No term has been set, so the visible list is the recent picks.
    EXPECT_EQ(idsOf(model->records()), (std::vector<std::string>{"001", "101"}));
    EXPECT_EQ(model->searchState(), SearchState::recentSearchResults);
    EXPECT_EQ(cachedPickIds(), (std::vector<std::string>{"001", "101"}));

    // A new model over the same cache: the Contact pick stays cached but an Account page leaves it out.
    auto accounts = makeModel({{"entityType", "Account"}});
    EXPECT_EQ(idsOf(accounts->records()), (std::vector<std::string>{"001"}));
    EXPECT_EQ(idsOf(accounts->recentlySearchedRecords()), (std::vector<std::string>{"001", "101"}));
    accounts->onSearchResultTapped(record("002"));
    // A pick on the Account page saves the whole list, 101 included. Saving only the visible picks
    // would lose the Contact one.
    EXPECT_EQ(cachedPickIds(), (std::vector<std::string>{"002", "001", "101"}));
}

TEST_F(OfflineSearchTest, PicksNoLongerPrimedAreDroppedAndTheShorterListSaved) {
    auto model = makeModel();
    model->onSearchResultTapped(record("001"));
    model->onSearchResultTapped(record("002"));
    // Taken after both picks, so the checks below count only the writes that come from restoring.
    const int saves = cache->saves();

    primerViewModel->primedRecords =
        std::make_shared<PrimedRecords>(PrimedRecords::Records{{"Account", {primed("002", "Globex", "Acme Ltd")}}});
    EXPECT_EQ(idsOf(makeModel()->recentlySearchedRecords()), (std::vector<std::string>{"002"}));
    EXPECT_EQ(cachedPickIds(), (std::vector<std::string>{"002"}));
    EXPECT_EQ(cache->saves(), saves + 1);

    makeModel();  // nothing more to drop: nothing saved
    EXPECT_EQ(cache->saves(), saves + 1);

    primerViewModel->primedRecords = std::make_shared<PrimedRecords>(PrimedRecords::Records{});
    EXPECT_TRUE(makeModel()->recentlySearchedRecords().empty());
    // The entry stays in the cache with no picks in it, so it can still be loaded and parsed.
    EXPECT_EQ(cachedPickIds(), std::vector<std::string>{});
}

TEST_F(OfflineSearchTest, UnreadableCachedPicksCountAsNoneAndAreReplacedByTheNextPick) {
    // Three kinds of bad content: text that does not parse, a single object where a list is
    // expected, and a list whose pick holds only an id. The last shows that a primed id alone is
    // not enough to restore a pick.
    for (const char* stored : {"not json", R"({"recordId":"001"})", R"([{"recordId":"001"}])"}) {
        cache->seed("recentlySearchedRecords", stored);
        auto model = makeModel();
        EXPECT_TRUE(model->recentlySearchedRecords().empty()) << stored;
        EXPECT_EQ(model->searchState(), SearchState::noRecentSearchResults) << stored;
        model->onSearchResultTapped(record("003"));
        EXPECT_EQ(cachedPickIds(), (std::vector<std::string>{"003"})) << stored;
    }
}

TEST_F(OfflineSearchTest, CachedPicksNestedDeeperThanTheParseLimitCountAsNone) {
    makeModel()->onSearchResultTapped(record("001"));
    const auto saved = *cache->load("recentlySearchedRecords");
    // The helper below cuts off these two characters to slip in another member, so the saved text
    // must end in exactly them.
    ASSERT_EQ(saved.substr(saved.size() - 2), "}]");
    // The saved pick with one more member, an array nested `depth` deep.
    const auto nested = [&](std::size_t depth) {
        return saved.substr(0, saved.size() - 2) + R"(,"other":)" + testsupport::nestedJSON(depth, "[", "]", "") + "}]";
    };
    // At depth 2 the extra member is ignored and the pick still loads, so the empty result further
    // down comes from the depth and not from the unknown member.
    cache->seed("recentlySearchedRecords", nested(2));
    EXPECT_EQ(idsOf(makeModel()->recentlySearchedRecords()), (std::vector<std::string>{"001"}));
    cache->seed("recentlySearchedRecords", nested(100000));
    EXPECT_TRUE(makeModel()->recentlySearchedRecords().empty());
}

TEST_F(OfflineSearchTest, WithoutAPlatformAPIPicksAreKeptOnlyInTheModel) {
    const kestrimo::UVMView node("packlet/searchList", std::nullopt, {}, kestrimo::UVMRegions(std::nullopt));
    PackletSearchListViewModel model(node, ravensel::ComponentContext(), primerViewModel);
    // The helper builds its own model, which does have the cache, but building it saves nothing.
    // An entry found below could therefore only come from the tap.
    model.onSearchResultTapped(record("001"));
    EXPECT_EQ(idsOf(model.records()), (std::vector<std::string>{"001"}));
    EXPECT_FALSE(cache->load("recentlySearchedRecords"));
}

}  // namespace
}  // namespace quintarel
