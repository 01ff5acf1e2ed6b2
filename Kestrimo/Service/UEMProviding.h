// The interface under which callers find the layout provider in the service registry and ask it for a
// layout document by application id, source and data policy.
//
// `requestUVMData<T>` decodes the document into T, any type with `static T decode(const Data&)` that
// throws on bad input (UVMRoot, UVMAppType). Its completion runs exactly once, with the decoded value
// and a KestrimoState, or with a failure whose error is a KestrimoError. The provider says on which
// thread (UEMProvider.h).
//
// Implementations implement the type-erased `requestDecodedUVMData`, which takes the decoding step as
// a function so that the provider can decode at each point it needs to (cache, network, bundle).
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Kestrimo/Export.h"
#include "Kestrimo/Service/KestrimoState.h"
#include "Kestrimo/Service/UEMDataPolicy.h"
#include "Kestrimo/Service/UEMDataSource.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Result.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace kestrimo {

// A type a layout document decodes into.
template <class T>
concept LayoutDocument = requires(const platform::foundation::Data& data) {
    { T::decode(data) } -> std::same_as<T>;
};

// The decoded document and how it was obtained.
template <class T>
using UVMDataResult = platform::foundation::Result<std::pair<T, KestrimoState>>;

class KESTRIMO_EXPORT UEMProviding {
public:
    // Decodes the bytes of a document; throws the decoding's own error on bad input.
    using Decoder = std::function<std::shared_ptr<void>(const platform::foundation::Data&)>;
    using DecodedCompletion = std::function<void(UVMDataResult<std::shared_ptr<void>>)>;

    virtual ~UEMProviding() = default;

    // The type-erased request: `decoder` makes the value handed to `completion`.
    virtual void requestDecodedUVMData(const std::string& appId, UEMDataSource dataSource, UEMDataPolicy dataPolicy,
                                       Decoder decoder, DecodedCompletion completion) = 0;

    // Asks for the layout `appId` (for Local: the file name with its extension; for Org: the static
    // resource name; for both org sources: the suffix of its cache key) from `dataSource`, decoded as T.
    template <LayoutDocument T>
    void requestUVMData(const std::string& appId, UEMDataSource dataSource, UEMDataPolicy dataPolicy,
                        std::function<void(UVMDataResult<T>)> completion) {
        requestDecodedUVMData(
            appId, dataSource, dataPolicy,
            [](const platform::foundation::Data& data) -> std::shared_ptr<void> {
                return std::make_shared<T>(T::decode(data));
            },
            [completion = std::move(completion)](UVMDataResult<std::shared_ptr<void>> result) {
                if (result.isFailure()) {
                    completion(UVMDataResult<T>::failure(result.error()));
                    return;
                }
                auto& [value, state] = result.value();
                completion(UVMDataResult<T>::success({std::move(*std::static_pointer_cast<T>(value)), state}));
            });
    }
};

}  // namespace kestrimo
