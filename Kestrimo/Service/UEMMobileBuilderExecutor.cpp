/*
 * Runs a chain of requests, each started from the callback of the one before. getUEM asks
 * getContentKey for a key; that loads the channel list and hands a shared Search to searchChannel,
 * which visits one channel per call and calls itself again after each answer. With the key, getUEM
 * fetches the rendition and re-encodes its layout root. A failure ends the chain through the
 * completion, and exceptions from decoding are turned into error results before they can leave a
 * callback.
 */
#include "Kestrimo/Service/UEMMobileBuilderExecutor.h"

#include "Kestrimo/Service/CapturedError.h"
#include "Kestrimo/Service/KestrimoError.h"
#include "Kestrimo/UVM/JSONReading.h"
#include "Kestrimo/UVM/UVMRoot.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/Foundation/PercentEncoding.h"
#include "Platform/Foundation/URLRequest.h"

#include <utility>
#include <vector>

namespace kestrimo {

namespace jr = jsonreading;
using platform::foundation::Data;
using platform::foundation::ErrorPtr;
using platform::foundation::HTTPURLResponse;
using platform::foundation::JSON;
using platform::foundation::kUnreservedCharacters;
using platform::foundation::makeError;
using platform::foundation::percentEncode;
using platform::foundation::Result;
using platform::foundation::URL;
using platform::foundation::URLRequest;

// Outside the anonymous namespace, since UEMMobileBuilderExecutor::Search (not file-local) holds them.
struct CMSChannel {
    std::string channelId;
    std::string channelName;
};

namespace {

using ContentKeyResult = Result<std::optional<std::string>>;

struct CMSChannelContent {
    std::string contentKey;
    std::string fullyQualifiedName;
};

// The channel list: {"totalChannels": integer, "channels": [{"channelId", "channelName"}]}.
std::vector<CMSChannel> decodeChannels(const Data& data) {
    const auto document = jr::parse(data);
    const auto& object = jr::expectObject(document, {});
    // The value is dropped: only the check that it is an integer counts, and the loop below goes
    // by the array's own size.
    jr::expectInteger(jr::requiredMember(object, "totalChannels", {}), {JSONCodingKeys("totalChannels")});
    const jr::CodingPath channelsPath{JSONCodingKeys("channels")};
    const auto& array = jr::expectArray(jr::requiredMember(object, "channels", {}), channelsPath);
    std::vector<CMSChannel> channels;
    for (std::size_t index = 0; index < array.size(); ++index) {
        // Each element gets its own coding path, such as "channels" then 0 for the first, so the
        // reads below are told where in the document they stand.
        const auto path = jr::appending(channelsPath, index);
        const auto& channel = jr::expectObject(array[index], path);
        channels.push_back(
            {jr::requiredString(channel, "channelId", path), jr::requiredString(channel, "channelName", path)});
    }
    return channels;
}

// A channel's contents: {"contents": [{"contentKey", "contentType": {"fullyQualifiedName"}}]}.
std::vector<CMSChannelContent> decodeContents(const Data& data) {
    const auto document = jr::parse(data);
    const auto& object = jr::expectObject(document, {});
    const jr::CodingPath contentsPath{JSONCodingKeys("contents")};
    const auto& array = jr::expectArray(jr::requiredMember(object, "contents", {}), contentsPath);
    std::vector<CMSChannelContent> contents;
    for (std::size_t index = 0; index < array.size(); ++index) {
        const auto path = jr::appending(contentsPath, index);
        const auto& content = jr::expectObject(array[index], path);
        auto contentKey = jr::requiredString(content, "contentKey", path);
        const auto typePath = jr::appending(path, "contentType");
        const auto& type = jr::expectObject(jr::requiredMember(content, "contentType", path), typePath);
        contents.push_back({std::move(contentKey), jr::requiredString(type, "fullyQualifiedName", typePath)});
    }
    return contents;
}

// The rendition {"renditionBody": {"body": <layout root>}}, its root written anew.
Data layoutFromRendition(const Data& data) {
    const auto document = jr::parse(data);
    const auto& object = jr::expectObject(document, {});
    const jr::CodingPath renditionPath{JSONCodingKeys("renditionBody")};
    const auto& rendition = jr::expectObject(jr::requiredMember(object, "renditionBody", {}), renditionPath);
    const auto bodyPath = jr::appending(renditionPath, "body");
    const auto& body = jr::expectObject(jr::requiredMember(rendition, "body", renditionPath), bodyPath);
    // Going through UVMRoot checks the layout as well as rewriting it, so a body that is no valid
    // layout root fails here and not at a later reader.
    return UVMRoot::fromJSON(body, bodyPath).encode();
}

// T appears only in the return type and cannot be deduced, so callers must name it.
template <class T>
Result<T> failure(KestrimoError::Kind kind) {
    return Result<T>::failure(makeError(KestrimoError(kind)));
}

}  // namespace

// The state of one walk over the channels, shared by the callbacks in turn. `next` is the index of
// the channel being asked, and `recordedKey` stays empty until the first landing page is met;
// `recordedChannelName` has a meaning only after that.
struct UEMMobileBuilderExecutor::Search {
    std::vector<CMSChannel> channels;
    std::size_t next = 0;
    std::optional<std::string> recordedKey;
    std::string recordedChannelName;
    std::function<void(ContentKeyResult)> completion;
};

UEMMobileBuilderExecutor::UEMMobileBuilderExecutor(std::shared_ptr<tessaline::Network> network,
                                                   std::shared_ptr<tessaline::Logger> logger)
    : network_(std::move(network)), logger_(std::move(logger)) {}

void UEMMobileBuilderExecutor::getUEM(std::function<void(Result<Data>)> completion) {
    // Holding `self` keeps the executor alive between requests, since the caller may drop its own
    // pointer as soon as getUEM returns.
    getContentKey([self = shared_from_this(), completion = std::move(completion)](ContentKeyResult key) {
        if (key.isFailure()) return completion(Result<Data>::failure(key.error()));
        // A search that succeeded without a key is not an error for getContentKey; it becomes one
        // only here, where a key is needed to go on.
        if (!key.value()) return completion(failure<Data>(KestrimoError::Kind::noCMSChannelContentKey));
        auto url = URL::fromString(std::string(baseApi) + "/contents/" +
                                   percentEncode(*key.value(), kUnreservedCharacters) + "/renditions/mobile");
        if (!url) return completion(failure<Data>(KestrimoError::Kind::fetchUEMFailure));
        self->fetch(*url, [completion](Result<std::optional<Data>> answer) {
            if (answer.isFailure()) return completion(Result<Data>::failure(answer.error()));
            if (!answer.value()) return completion(failure<Data>(KestrimoError::Kind::noCMSChannelMobileRenditionData));
            // The inner lambda limits the try block to the decoding. If the completion ran inside
            // it, an exception thrown by the completion would be caught as a decoding failure and
            // the completion would be called a second time.
            completion([&]() -> Result<Data> {
                try {
                    return Result<Data>::success(layoutFromRendition(*answer.value()));
                } catch (...) {
                    return Result<Data>::failure(captureCurrentError());
                }
            }());
        });
    });
}

// Loads the channel list and starts the walk. The completion is copied into the Search only when
// there is at least one channel; the earlier exits call it directly.
void UEMMobileBuilderExecutor::getContentKey(std::function<void(ContentKeyResult)> completion) {
    auto url = URL::fromString(std::string(baseApi) + "/delivery/channels");
    if (!url) return completion(failure<std::optional<std::string>>(KestrimoError::Kind::fetchUEMFailure));
    fetch(*url, [self = shared_from_this(), completion = std::move(completion)](Result<std::optional<Data>> answer) {
        if (answer.isFailure()) return completion(ContentKeyResult::failure(answer.error()));
        if (!answer.value())
            return completion(failure<std::optional<std::string>>(KestrimoError::Kind::noCMSChannelFound));
        auto search = std::make_shared<Search>();
        try {
            search->channels = decodeChannels(*answer.value());
        } catch (...) {
            return completion(ContentKeyResult::failure(captureCurrentError()));
        }
        // An empty list is reported like a missing one, so a search always starts with a channel
        // to ask.
        if (search->channels.empty()) {
            return completion(failure<std::optional<std::string>>(KestrimoError::Kind::noCMSChannelFound));
        }
        search->completion = completion;
        self->searchChannel(std::move(search));
    });
}

// One step of the walk: asks channel `next`, notes its landing pages, advances and calls itself.
// With three channels it is entered with `next` at 0, 1, 2 and 3, and the last entry delivers the
// result.
void UEMMobileBuilderExecutor::searchChannel(std::shared_ptr<Search> search) {
    if (search->next == search->channels.size()) {
        // The completion is moved out of the shared state first, so the Search no longer holds on
        // to what it captured.
        auto completion = std::move(search->completion);
        return completion(ContentKeyResult::success(search->recordedKey));
    }
    const auto& channel = search->channels[search->next];
    auto url = URL::fromString(std::string(baseApi) + "/delivery/channels/" +
                               percentEncode(channel.channelId, kUnreservedCharacters) + "/contents");
    // As with the failures in the callback below, this ends the whole walk: a key recorded from an
    // earlier channel is not delivered.
    if (!url) return search->completion(failure<std::optional<std::string>>(KestrimoError::Kind::fetchUEMFailure));
    fetch(*url, [self = shared_from_this(), search](Result<std::optional<Data>> answer) {
        if (answer.isFailure()) return search->completion(ContentKeyResult::failure(answer.error()));
        if (!answer.value()) {
            return search->completion(failure<std::optional<std::string>>(KestrimoError::Kind::noCMSChannelContent));
        }
        std::vector<CMSChannelContent> contents;
        try {
            contents = decodeContents(*answer.value());
        } catch (...) {
            return search->completion(ContentKeyResult::failure(captureCurrentError()));
        }
        // Must be read before `next` advances, while it still points at the channel that was
        // asked. The reference stays valid because the channel list is not changed during the
        // walk.
        const auto& channelName = search->channels[search->next].channelName;
        // The loop does not stop at a match, because later ones must be reported. If channel A
        // holds k1 and channel B holds k2 and k3, k1 is kept and k2 and k3 each give a warning.
        for (const auto& content : contents) {
            if (content.fullyQualifiedName != landingPageType) continue;
            if (!search->recordedKey) {
                search->recordedKey = content.contentKey;
                search->recordedChannelName = channelName;
            } else if (self->logger_) {
                self->logger_->log("There is an duplicate content key for the Qvap Landing page " + content.contentKey +
                                       " in channel '" + channelName + "'. However, only the first one " +
                                       *search->recordedKey + ", in channel '" + search->recordedChannelName +
                                       "' will be used.",
                                   tessaline::LogLevel::warning);
            }
        }
        // Advancing only after the contents are handled keeps one request in flight at a time, so
        // the Search needs no lock.
        ++search->next;
        self->searchChannel(search);
    });
}

void UEMMobileBuilderExecutor::fetch(const URL& url, std::function<void(Result<std::optional<Data>>)> completion) {
    tessaline::NetRequest request(URLRequest(url, URLRequest::CachePolicy::useProtocolCachePolicy, 60.0));
    request.requiresAuthentication = true;
    // The callback does not hold the executor; a completion that goes on using it has to capture
    // it, as the search steps do.
    network_->sendRequest(request, [completion = std::move(completion)](std::optional<Data> data, ErrorPtr error,
                                                                        std::optional<HTTPURLResponse>) {
        // An error wins over any bytes that came with it. Without an error, missing bytes are
        // passed on as an empty success, and each caller gives that case its own error kind.
        if (error) return completion(Result<std::optional<Data>>::failure(std::move(error)));
        completion(Result<std::optional<Data>>::success(std::move(data)));
    });
}

}  // namespace kestrimo
