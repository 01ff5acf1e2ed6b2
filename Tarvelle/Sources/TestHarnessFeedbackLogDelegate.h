// Writes what a feedback mail carries: the application's version, the whole file of each SDK logger
// component that has one (the logger caps its files), and the id and version of every bridge plugin.
//
// Thread safety: any thread; reads the log files synchronously.
#pragma once

#include "Lorrimel/Classes/FeedbackDelegates.h"
#include "Tarvelle/Export.h"

namespace tarvelle {

class TARVELLE_EXPORT TestHarnessFeedbackLogDelegate : public lorrimel::FeedbackLogDelegate {
public:
    std::string deviceContextAndLogMetadataForEmail() override;
};

}  // namespace tarvelle
