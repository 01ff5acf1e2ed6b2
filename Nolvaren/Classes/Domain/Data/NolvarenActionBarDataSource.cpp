/*
 * Turns the quick actions fetched for one object type into the list that the action bar reads by
 * index. loadData() asks with the cache allowed, stores the models and posts a reload; only an
 * answer from the cache leads on to a second request that bypasses it. Both answers go through
 * modelsOf() and makeActionModels(), so they are filtered and converted alike and can be compared.
 * The stored models are the shared state: they are replaced before a reload is posted, so the bar
 * reads the new list.
 */
#include "Nolvaren/Classes/Domain/Data/NolvarenActionBarDataSource.h"

#include "Nolvaren/Classes/NolvarenLogger.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/QueueAssertion.h"
#include "Platform/Foundation/JSON.h"
#include "Tessaline/QuickAction.h"
#include "Yarrowel/ActionBar/NativeActionBarView.h"

namespace nolvaren {

using platform::foundation::JSON;
using platform::foundation::Result;

namespace {

// A missing key and a value of another type both give nothing, so a malformed attribute costs only
// its own field, not the action.
std::optional<std::string> quickActionText(const JSON& attributes, const char* key) {
    auto found = attributes.find(key);
    if (found == attributes.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// Takes JSON integers only: 24 is accepted, while 24.5 and the text "24" give nothing.
std::optional<int64_t> quickActionInteger(const JSON& attributes, const char* key) {
    auto found = attributes.find(key);
    if (found == attributes.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<int64_t>();
}

std::optional<platform::foundation::URL> quickActionIconURL(const JSON& attributes) {
    auto text = quickActionText(attributes, "imageURL");
    if (!text || text->empty()) return std::nullopt;
    return platform::foundation::URL::fromString(*text);
}

// "#" and the colour's text; the empty text when the colour is absent, null or empty, so that no bare
// "#" reaches the bar.
std::string quickActionColor(const JSON& attributes) {
    auto found = attributes.find("primaryColor");
    if (found == attributes.end() || found->is_null()) return "";
    // A value that is not text is written out as JSON, so the number 112233 becomes "#112233",
    // just as the text "112233" does.
    auto text = found->is_string() ? found->get<std::string>() : found->dump();
    return text.empty() ? "" : "#" + text;
}

// The full stop is part of the match, and case counts: "Account.view" is left out, while
// "Account.viewAll" and "Account.View" stay.
bool isViewOrCreateAction(const std::string& actionName) {
    return actionName.ends_with(".view") || actionName.ends_with(".create");
}

yarrowel::ActionModel actionModel(const tessaline::QuickAction& action, const std::string& objectApiName) {
    // Attributes that are not an object count as an empty one, so the lookups below fall back to
    // their defaults: no icon, an empty label and colour, no sizes.
    const auto& attributes = action.attributes().is_object() ? action.attributes() : JSON::object();
    const auto& target = action.target();
    return yarrowel::ActionModel(quickActionIconURL(attributes), objectApiName, quickActionText(attributes, "label").value_or(""),
                                 quickActionColor(attributes), std::nullopt, "",
                                 target ? target->type() : std::nullopt, action.actionName(),
                                 target ? std::optional(target->id()) : std::nullopt,
                                 quickActionInteger(attributes, "iconWidth"), quickActionInteger(attributes, "iconHeight"));
}

}  // namespace

NolvarenActionBarDataSource::NolvarenActionBarDataSource(std::shared_ptr<pellimore::QuickActionServicing> qaFetcher,
                                                         std::string objectApiName)
    : fetcher_(std::move(qaFetcher)), objectApiName_(std::move(objectApiName)) {}

std::vector<yarrowel::ActionModel> NolvarenActionBarDataSource::makeActionModels(
    const std::vector<tessaline::QuickAction>& quickActions, const std::string& objectApiName) {
    std::vector<yarrowel::ActionModel> models;
    for (const auto& action : quickActions) {
        if (!isViewOrCreateAction(action.actionName())) models.push_back(actionModel(action, objectApiName));
    }
    return models;
}

std::vector<yarrowel::ActionModel> NolvarenActionBarDataSource::modelsOf(
    const pellimore::QuickActionFetchResult& answer) const {
    auto found = answer.quickActions.find(objectApiName_);
    // An answer without this object type gives an empty list, which the callers store like any
    // other and which empties the bar.
    if (found == answer.quickActions.end()) return {};
    return makeActionModels(found->second, objectApiName_);
}

void NolvarenActionBarDataSource::loadData() {
    DISPATCH_ASSERT_MAIN_THREAD();
    std::weak_ptr<NolvarenActionBarDataSource> weakSelf = weak_from_this();
    fetcher_->fetchQuickActions(
        {objectApiName_}, pellimore::QuickActionRequestType::MasterLayout, true,
        [weakSelf](Result<pellimore::QuickActionFetchResult> result) {
            // Checked before the data source is locked, so a failure is logged even when the page
            // has closed. The models stay as they were and no refresh follows.
            if (result.isFailure()) {
                NolvarenLogger::log("Failed to fetch quick actions " + result.error()->description(),
                                    tessaline::LogLevel::error);
                return;
            }
            auto self = weakSelf.lock();
            if (!self) return;
            self->actionModels_ = self->modelsOf(result.value());
            self->reloadBarOnMain();
            // An answer that did not come from the cache is already fresh, so asking again would
            // only repeat the request.
            if (result.value().servedFromCache) self->updateActionBarIfNeccessary();
        });
}

void NolvarenActionBarDataSource::updateActionBarIfNeccessary() {
    // Starting a network request costs the calling thread its setup, and the page's route is answered on
    // the main queue: the refresh starts elsewhere. The service answers on the main queue.
    std::weak_ptr<NolvarenActionBarDataSource> weakSelf = weak_from_this();
    platform::dispatch::DispatchQueue::global(platform::dispatch::QualityOfService::utility)->async([weakSelf] {
        // Locked again on the background queue, since the page may have closed while the block
        // waited; no request is then made.
        auto self = weakSelf.lock();
        if (!self) return;
        self->fetcher_->fetchQuickActions(
            {self->objectApiName_}, pellimore::QuickActionRequestType::MasterLayout, false,
            [weakSelf](Result<pellimore::QuickActionFetchResult> result) {
                auto self = weakSelf.lock();
                // On a failure the models from the first load stay on show.
                if (!self || result.isFailure()) return;
                auto models = self->modelsOf(result.value());
                // The comparison covers order as well as content, so the same actions in a new
                // order also reload the bar. Equal lists leave the bar untouched.
                if (models == self->actionModels_) return;
                self->actionModels_ = std::move(models);
                self->reloadBarOnMain();
            });
    });
}

void NolvarenActionBarDataSource::reloadBarOnMain() {
    std::weak_ptr<NolvarenActionBarDataSource> weakSelf = weak_from_this();
    // Posted even when already on the main queue, so the reload runs after the current callback
    // has returned. The data source and the bar are locked only then, and either may be gone by
    // that time.
    platform::dispatch::DispatchQueue::main()->async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto bar = self->actionBar_.lock()) bar->reload();
    });
}

int NolvarenActionBarDataSource::numberOfActions() { return static_cast<int>(actionModels_.size()); }

bool NolvarenActionBarDataSource::isEmpty() { return actionModels_.empty(); }

std::optional<yarrowel::ActionModel> NolvarenActionBarDataSource::modelForIndex(int index) {
    // With three actions, indexes 0 to 2 are answered, while -1 and 3 give nothing; with an empty
    // list every index does.
    if (index < 0 || index >= numberOfActions()) return std::nullopt;
    return actionModels_[static_cast<std::size_t>(index)];
}

}  // namespace nolvaren
