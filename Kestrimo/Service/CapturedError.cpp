/*
 * Rethrows the exception being handled and sorts it by type, so that the copy put into the
 * ErrorPtr keeps the type later code tests for.
 */
#include "Kestrimo/Service/CapturedError.h"

#include "Kestrimo/Service/KestrimoError.h"
#include "Kestrimo/UVM/DecodingError.h"
#include "Kestrimo/UVM/EncodingError.h"
#include "Kestrimo/UVM/UVMError.h"

#include <exception>

namespace kestrimo {

using platform::foundation::GenericError;
using platform::foundation::makeError;

platform::foundation::ErrorPtr captureCurrentError() {
    try {
        // Without an exception in flight, a bare throw ends in std::terminate.
        throw;
    } catch (const KestrimoError& error) {
        return makeError(error);
    } catch (const DecodingError& error) {
        return makeError(error);
    } catch (const UVMError& error) {
        return makeError(error);
    } catch (const EncodingError& error) {
        return makeError(error);
    } catch (const platform::foundation::Error& error) {
        // Must follow the KestrimoError clause: that class derives from Error and would lose its
        // type here.
        return makeError(GenericError(error.description()));
    } catch (const std::exception& error) {
        return makeError(GenericError(error.what()));
    } catch (...) {
        return makeError(GenericError("unknown error"));
    }
}

}  // namespace kestrimo
