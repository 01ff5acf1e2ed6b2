/*
 * Runs a list's load as a chain of continuations. getList() leaves the main thread, getListData()
 * asks for the rows, fetchObjectInfo() for the label and theme, and parseResponse() joins them
 * into records. One `done` callback travels along and brings the result or the error to finish(),
 * which posts publish() to the main queue. Each load carries a number, by which publish() tells a
 * late result from a current one. The steps off the main thread read only members set in the
 * constructor.
 */
#include "Ravensel/BaseComponents/ViewModels/QuorvaneListViewModel.h"

#include "Outside/Observability/SchemaData.h"
#include "Outside/QuorvaneSDK/QVUserAccountManager.h"
#include "Pellimore/Services/QuickActionService/QuickActionService.h"
#include "Platform/Dispatch/DispatchClock.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/Result.h"
#include "Ravensel/Providers/DataProvider/DataProvider.h"
#include "Ravensel/Providers/Parsers/ObjectListGraphQLParser.h"
#include "Ravensel/Providers/QueryBuilders/ObjectQueryBuilder.h"
#include "Ravensel/Utilities/NodeProperties.h"
#include "Ravensel/Utilities/O11yUtilities.h"
#include "Ravensel/Utilities/RVLUtilities.h"
#include "Skelmira/O11yCustomSchemaRequesting.h"
#include "Skelmira/QuillomarData.h"
#include "Tessaline/Instrumentation.h"
#include "Tessaline/InstrumentationEvent.h"
#include "Tessaline/Logger.h"
#include "Tessaline/PlatformAPI.h"
#include "Tessaline/ServiceProvider.h"

#include <google/protobuf/message.h>

#include <algorithm>

namespace ravensel {

namespace {

using platform::foundation::ErrorPtr;
using tessaline::InstrumentationEvent;

// Stands in for a node without an integer "size", for the load event only: 6 records then count as
// more to view, 5 do not.
constexpr std::int64_t kDefaultShownRows = 5;

double nowMilliseconds() { return platform::dispatch::currentClock().now().millisecondsSince1970(); }

// "swipeActions" when it is an object whose every member is an array of objects.
std::optional<QuorvaneSwipeActionViewModel::SwipeActions> swipeActionsProperty(
    const kestrimo::FreeJSONObject& properties) {
    // All or nothing: one malformed member drops every action, so {"a": [{}], "b": 3} gives
    // nothing. An empty array is well formed and keeps its key, with no entries.
    const auto found = properties.find("swipeActions");
    if (found == properties.end() || !found->second.objectValue()) return std::nullopt;
    QuorvaneSwipeActionViewModel::SwipeActions actions;
    for (const auto& [key, value] : *found->second.objectValue()) {
        const auto* entries = value.arrayValue();
        if (!entries) return std::nullopt;
        auto& objects = actions[key];
        for (const auto& entry : *entries) {
            if (!entry.objectValue()) return std::nullopt;
            objects.push_back(*entry.objectValue());
        }
    }
    return actions;
}

// Null without a service provider; the swipe-action model is made all the same.
std::shared_ptr<pellimore::QuickActionServicing> quickActionService(const tessaline::PlatformAPI& api) {
    if (!api.serviceProvider()) return nullptr;
    return api.serviceProvider()->service<pellimore::QuickActionServicing>(
        pellimore::QuickActionService::serviceIdentifier());
}

}  // namespace

// Carries the constructor's arguments as one value. make() fills it by position, so a reordered
// member must be reordered there too: neighbours of the same type, such as fields and fieldMap,
// would otherwise swap without a compile error.
struct QuorvaneListViewModel::Parts {
    std::optional<std::string> transactionId, definition;
    std::shared_ptr<tessaline::PlatformAPI> api;
    std::string objectType;
    std::map<std::string, std::string> fields, fieldMap;
    std::int64_t size = 0, shownRows = 0;
    std::optional<QuorvaneSwipeActionViewModel::SwipeActions> swipeActions;
    LoadingContext loadingContext = LoadingContext::initialLoad;
    std::shared_ptr<DataProvider> provider;
    std::shared_ptr<QueryBuilding> queryBuilder;
    std::shared_ptr<GraphQLParsing> graphqlParser;
};

std::shared_ptr<QuorvaneListViewModel> QuorvaneListViewModel::make(const kestrimo::UVMView& model,
                                                                   const ComponentContext& context) {
    return make(model, context, std::make_shared<ObjectQueryBuilder>(model.properties),
                std::make_shared<ObjectListGraphQLParser>());
}

std::shared_ptr<QuorvaneListViewModel> QuorvaneListViewModel::make(const kestrimo::UVMView& model,
                                                                   const ComponentContext& context,
                                                                   std::shared_ptr<QueryBuilding> queryBuilder,
                                                                   std::shared_ptr<GraphQLParsing> graphqlParser) {
    const auto& properties = model.properties;
    // An absent size is queried as 0 but counted as kDefaultShownRows shown rows, hence the two
    // different fallbacks below.
    const auto size = integerProperty(properties, "size");
    return make(context.transactionId(), model.definition, context.platformAPI,
                textProperty(properties, "objectApiName").value_or(""),
                textMapProperty(properties, "fields").value_or(std::map<std::string, std::string>{}),
                textMapProperty(properties, "fieldMap").value_or(std::map<std::string, std::string>{}),
                size.value_or(0), swipeActionsProperty(properties), context.loadingContext, context.dataProvider,
                std::move(queryBuilder), std::move(graphqlParser), platform::dispatch::DispatchQueue::main(),
                size.value_or(kDefaultShownRows));
}

std::shared_ptr<QuorvaneListViewModel> QuorvaneListViewModel::make(
    std::optional<std::string> transactionId, std::optional<std::string> definition,
    std::shared_ptr<tessaline::PlatformAPI> api, std::string objectType, std::map<std::string, std::string> fields,
    std::map<std::string, std::string> fieldMap, std::int64_t size,
    std::optional<QuorvaneSwipeActionViewModel::SwipeActions> swipeActions, LoadingContext loadingContext,
    std::shared_ptr<DataProvider> provider, std::shared_ptr<QueryBuilding> queryBuilder,
    std::shared_ptr<GraphQLParsing> graphqlParser, std::shared_ptr<platform::dispatch::DispatchQueue>,
    std::int64_t shownRows) {
    // The constructor is private, out of reach of std::make_shared, so the object is made with
    // new.
    std::shared_ptr<QuorvaneListViewModel> viewModel(new QuorvaneListViewModel(
        Parts{std::move(transactionId), std::move(definition), std::move(api), std::move(objectType), std::move(fields),
              std::move(fieldMap), size, std::max<std::int64_t>(shownRows, 0), std::move(swipeActions), loadingContext,
              std::move(provider), std::move(queryBuilder), std::move(graphqlParser)}));
    // Cannot move into the constructor: getList() calls shared_from_this(), which works only once
    // a shared_ptr owns the object.
    viewModel->getList();
    return viewModel;
}

QuorvaneListViewModel::QuorvaneListViewModel(Parts parts)
    : size_(parts.size),
      shownRows_(parts.shownRows),
      objectType_(std::move(parts.objectType)),
      fields_(std::move(parts.fields)),
      fieldMap_(std::move(parts.fieldMap)),
      dataProvider_(std::move(parts.provider)),
      loadingContext_(parts.loadingContext),
      queryBuilder_(std::move(parts.queryBuilder)),
      graphqlParser_(std::move(parts.graphqlParser)),
      durationStart_(nowMilliseconds()),
      platformAPI_(std::move(parts.api)),
      definition_(std::move(parts.definition)),
      transactionId_(std::move(parts.transactionId)) {
    // Reads the member, not parts.api, which has been moved from by now.
    if (platformAPI_) {
        logger_ = platformAPI_->logger();
        navigation_ = platformAPI_->navigation();
    }
    // A navigation can only have come from platformAPI_, so testing it also covers the dereference
    // below. Without navigation the actions are dropped and finish() has nothing to wait for.
    if (parts.swipeActions && navigation_) {
        swipeActionViewModel_ = std::make_shared<QuorvaneSwipeActionViewModel>(
            std::move(*parts.swipeActions), navigation_, logger_, quickActionService(*platformAPI_), objectType_,
            loadingContext_, outside::quorvanesdk::QVUserAccountManager::shared().currentUser());
    }
}

void QuorvaneListViewModel::reload() { getList(); }

void QuorvaneListViewModel::getList() {
    DISPATCH_ASSERT_MAIN_THREAD();
    durationStart_ = nowMilliseconds();
    loadingState_.set(LoadingState::loading);
    // Ends here, before a load number is taken and without leaving the main thread, so no
    // publish() follows.
    if (!dataProvider_ || !queryBuilder_ || !graphqlParser_) {
        loadingState_.set(LoadingState::error);
        return;
    }
    // The loading context is fixed at construction, so a reload() of a model made for the initial
    // load uses cacheAndNetwork again. Every other context goes to the network alone.
    const auto policy = loadingContext_ == LoadingContext::initialLoad ? RavenselCachePolicy::cacheAndNetwork
                                                                        : RavenselCachePolicy::networkOnly;
    // The captures are evaluated here on the main thread, before the block is queued, so load
    // numbers follow the order of the calls and the counter needs no lock. The captured self keeps
    // the view model alive.
    platform::dispatch::DispatchQueue::global(platform::dispatch::QualityOfService::userInitiated)
        ->async([self = shared_from_this(), load = Load{++loadsStarted_, durationStart_}, policy] {
            self->getListData(policy, [self, load](Outcome outcome) { self->finish(load, std::move(outcome)); });
        });
}

void QuorvaneListViewModel::getListData(RavenselCachePolicy cachePolicy, Done done) {
    QueryData query{objectType_, fields_, size_, queryBuilder_->orderByClause(), queryBuilder_->whereMap()};
    // The handler moves `done` onwards, so it is built for a single answer per query.
    dataProvider_->query(
        query, cachePolicy, transactionId_,
        [self = shared_from_this(), cachePolicy,
         done = std::move(done)](platform::foundation::Result<kestrimo::FreeJSONObject> answer) mutable {
            if (answer.isFailure()) return self->retryFromCacheOrFail(cachePolicy, answer.error(), std::move(done));
            self->fetchObjectInfo(cachePolicy, std::move(answer).value(), std::move(done));
        });
}

void QuorvaneListViewModel::fetchObjectInfo(RavenselCachePolicy cachePolicy, kestrimo::FreeJSONObject answer,
                                            Done done) {
    dataProvider_->objectInfo(
        objectType_, cachePolicy, transactionId_,
        [self = shared_from_this(), cachePolicy, answer = std::move(answer),
         done = std::move(done)](platform::foundation::Result<ObjectRepresentation> info) mutable {
            if (info.isFailure()) return self->retryFromCacheOrFail(cachePolicy, info.error(), std::move(done));
            auto records = self->parseResponse(answer, info.value());
            // Freed here, on the loading thread, before the records are posted: released with the closure
            // instead, a large answer's teardown would run beside the main thread's publish and render and
            // hold up its allocations.
            kestrimo::FreeJSONObject().swap(answer);
            done(Outcome::success(TitleAndRecords(info.value().label(), std::move(records))));
        });
}

// Steps down at most once: networkOnly becomes cacheOnly, and a cacheOnly failure no longer
// matches and is reported. The retry repeats both requests, even when only the object information
// failed, so rows and theme come from the same policy. The network error is dropped; the caller
// sees the cache's error if that fails too.
void QuorvaneListViewModel::retryFromCacheOrFail(RavenselCachePolicy cachePolicy, ErrorPtr error, Done done) {
    if (cachePolicy == RavenselCachePolicy::networkOnly) return getListData(RavenselCachePolicy::cacheOnly, std::move(done));
    done(Outcome::failure(std::move(error)));
}

std::vector<RecordRepresentation> QuorvaneListViewModel::parseResponse(const kestrimo::FreeJSONObject& answer,
                                                                       const ObjectRepresentation& objectInfo) const {
    std::vector<RecordRepresentation> records;
    auto rows = graphqlParser_->parseResponse(answer, fields_);
    // An answer the parser gives no rows for counts as a success with no records, so the list ends
    // up empty, not in error.
    if (!rows) return records;
    records.reserve(rows->size());
    // Each row's id and values move into its record: the rows are not used after this.
    for (auto& row : *rows) {
        // The icon belongs to the object type, so every record of the load gets the same address
        // and colour.
        records.emplace_back(std::move(row.id), objectType_, objectInfo.theme().iconUrl(),
                             objectInfo.theme().iconColor(), std::vector<ListDisplayColumns>{}, std::move(row.fields),
                             fieldMap_);
    }
    return records;
}

void QuorvaneListViewModel::finish(Load load, Outcome outcome) {
    if (outcome.isFailure() && logger_) {
        const auto& error = outcome.error();
        logger_->log("QuorvaneListViewModel -- " + (error ? error->description() : std::string()),
                     tessaline::LogLevel::error);
    }
    // Takes the result by value and moves it into the main-queue block, so the records are handed
    // over without a copy.
    auto post = [self = shared_from_this(), load](Outcome result) {
        platform::dispatch::DispatchQueue::main()->async(
            [self, load, result = std::move(result)]() mutable { self->publish(load, std::move(result)); });
    };
    // A failure has no rows to swipe, so it does not wait for the actions. After a success the
    // flag is ignored: the records are published whether or not the actions were fetched.
    if (outcome.isFailure() || !swipeActionViewModel_) return post(std::move(outcome));
    swipeActionViewModel_->getQuickActions(
        [post = std::move(post), outcome = std::move(outcome)](bool) mutable { post(std::move(outcome)); });
}

void QuorvaneListViewModel::publish(Load load, Outcome outcome) {
    DISPATCH_ASSERT_MAIN_THREAD();
    const bool success = outcome.isSuccess();
    // Numbers start at 1, so the first load to arrive passes. If load 2 ends before load 1,
    // latestPublished_ is 2 and load 1 is skipped here, but still logged below. If they end in
    // order, both publish.
    if (load.number > latestPublished_) {
        latestPublished_ = load.number;
        if (success) {
            title_.set(RVLUtilities::parseSpecial(outcome.value().first));
            // Read before the next line moves the records away.
            const bool empty = outcome.value().second.empty();
            records_.set(std::make_shared<const std::vector<RecordRepresentation>>(std::move(outcome.value().second)));
            // Set after the title and records, so whoever reacts to the final state finds them in
            // place.
            loadingState_.set(empty ? LoadingState::empty : LoadingState::complete);
        } else {
            // The title and records of an earlier load stay as they were.
            loadingState_.set(LoadingState::error);
        }
    }
    const auto& error = success ? ErrorPtr() : outcome.error();
    logComponentLoad(success, error ? std::optional<std::string>(error->description()) : std::nullopt,
                     static_cast<std::int64_t>(load.start));
}

void QuorvaneListViewModel::logComponentLoad(bool success, const std::optional<std::string>& statusMessage,
                                             std::int64_t startTime) {
    if (!platformAPI_ || !platformAPI_->serviceProvider()) return;
    const auto schemaService = platformAPI_->serviceProvider()->service<skelmira::O11yCustomSchemaRequesting>(
        O11yUtilities::serviceIdentifier());
    if (!schemaService) return;
    const bool pulled = loadingContext_ == LoadingContext::pullToRefresh;
    const skelmira::O11yStatusSchema status(success, statusMessage, pulled ? "NetworkOnly" : "CacheAndNetwork",
                                            std::nullopt, pulled);
    // Counts the records held now, after publish() has set them. More than shownRows_ means there
    // is more to view: 7 records with 5 shown gives true, 5 with 5 false.
    const auto count = records_.get()->size();
    const auto message =
        schemaService->rvlSchema("component", definition_.value_or(""), static_cast<std::uint32_t>(count),
                                 static_cast<std::int64_t>(count) > shownRows_, std::nullopt, status);
    platform::foundation::JSON attributes = {
        {skelmira::QuillomarData, outside::observability::schemaDataJSON(*message)}};
    const InstrumentationEvent event(
        "ComponentLoad", std::move(attributes), InstrumentationEvent::SchemaType::pageView, std::nullopt,
        InstrumentationEvent::PerfTime(startTime, std::nullopt),
        InstrumentationEvent::Page(std::nullopt, std::nullopt, "native", std::nullopt), std::nullopt, std::nullopt);
    // The transaction id is the one the load's requests carried.
    if (platformAPI_->instrumentation()) platformAPI_->instrumentation()->logEvent(event, transactionId_);
}

}  // namespace ravensel
