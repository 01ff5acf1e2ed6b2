/*
 * Supplies the fixed description of the one error kind, noData.
 */
#include "Quintarel/Classes/Network/NetworkErrors.h"

namespace quintarel {

std::string NetworkErrors::description() const {
    return "The operation couldn't be completed. (NetworkErrors.noData)";
}

}  // namespace quintarel
