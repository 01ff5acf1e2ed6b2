// Hands out the per-plugin instrumentations of a start-up and the contexts of their open transactions, so
// that the runtime plugin and the data provider can hang their own activities under a plugin's
// transaction.
//
// Thread safety: any thread.
#pragma once

#include "Bastrove/User/Z1User.h"
#include "Skelmira/O11yChildContextProvider.h"
#include "Tarvelle/Export.h"
#include "Tarvelle/Sources/TransactionMap.h"
#include "Tessaline/Instrumentation.h"

#include <memory>
#include <string>

namespace tarvelle {

class TARVELLE_EXPORT MyO11yChildContextProvider : public skelmira::O11yChildContextProvider {
public:
    // REQUIRES: transactions is not null (else throws std::invalid_argument).
    explicit MyO11yChildContextProvider(std::shared_ptr<TransactionMap> transactions);
    MyO11yChildContextProvider(const MyO11yChildContextProvider&) = delete;
    MyO11yChildContextProvider& operator=(const MyO11yChildContextProvider&) = delete;

    // A new PluginO11yInstrumentation over the session registered under the user's key (scope 2). Null
    // when the user has no key (logged as "Could not build user key.") or no session is registered
    // (silently).
    std::shared_ptr<tessaline::Instrumentation> instrumentation(const std::string& pluginName,
                                                                const bastrove::Z1User& user);

    // The context of the root activity of the transaction `transactionId`, stopped or not; null for an
    // unknown id.
    std::shared_ptr<const outside::observability::InstrumentationContext> context(
        const std::string& transactionId) override;

private:
    const std::shared_ptr<TransactionMap> o11yTransactions_;
};

}  // namespace tarvelle
