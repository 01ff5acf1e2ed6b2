// The barcode scanner bridge plugin ("barcodeScanner"): scans need a camera, which this platform lacks.
//
// Thread safety: made on any thread; see UnsupportedNativePlugin for calls.
#pragma once

#include "Outside/CumulexPlugins/UnsupportedNativePlugin.h"


namespace outside::cumulexplugins {

class OUTSIDE_CUMULEX_PLUGINS_EXPORT BarcodeScannerPlugin : public UnsupportedNativePlugin {
public:
    BarcodeScannerPlugin(Presenter presenter, std::shared_ptr<evrander::CumulexLogger> loggerDelegate,
                         std::shared_ptr<platform::ui::ViewController> customScannerViewController);

    // The presenter the scanner shows its camera screen with, and the host's own scanner screen (none: the
    // plugin's own).
    const Presenter presenter;
    const std::shared_ptr<platform::ui::ViewController> customScannerViewController;
};

}  // namespace outside::cumulexplugins
