/*
 * Ties plugin instrumentations to one shared transaction map: instrumentation() gives the map to
 * each object it makes, and context() later looks up in that same map the transactions those
 * objects started.
 */
#include "Tarvelle/Sources/MyO11yChildContextProvider.h"

#include "Outside/Observability/VelmoraInstrumentation.h"
#include "Outside/QuorvaneSDK/QVKeyForUserAndScope.h"
#include "Tarvelle/Sources/AppLogger.h"
#include "Tarvelle/Sources/PluginO11yInstrumentation.h"

#include <stdexcept>

namespace tarvelle {

namespace {

constexpr int kSessionKeyScope = 2;

}  // namespace

MyO11yChildContextProvider::MyO11yChildContextProvider(std::shared_ptr<TransactionMap> transactions)
    : o11yTransactions_(std::move(transactions)) {
    // Checked once here because context() dereferences the map without a test of its own.
    if (!o11yTransactions_) throw std::invalid_argument("A context provider needs a transaction map");
}

std::shared_ptr<tessaline::Instrumentation> MyO11yChildContextProvider::instrumentation(const std::string& pluginName,
                                                                                        const bastrove::Z1User& user) {
    const auto key = outside::quorvanesdk::QVKeyForUserAndScope(user.basekitUserAccount, kSessionKeyScope);
    if (!key) {
        AppLogger::log("Could not build user key.", LogType::error, PluginO11yInstrumentation::kLogType);
        return nullptr;
    }
    // The key is dereferenced only after the null check above; the session is then moved into the
    // new instrumentation, which shares its ownership.
    auto session = outside::observability::VelmoraInstrumentation::session(*key);
    if (!session) return nullptr;
    return std::make_shared<PluginO11yInstrumentation>(pluginName, std::move(session), o11yTransactions_);
}

std::shared_ptr<const outside::observability::InstrumentationContext> MyO11yChildContextProvider::context(
    const std::string& transactionId) {
    const auto transaction = o11yTransactions_->transaction(transactionId);
    // The transaction is a shared pointer held for this call, so its root activity can be read
    // without a further lookup.
    return transaction ? transaction->rootActivity->context() : nullptr;
}

}  // namespace tarvelle
