// The interface under which other libraries use the object metadata service: a registry service that
// answers the requests of ObjectPresentationServicing. Callers look up ("Hestrand", 1) and cast to it.
//
// Thread safety: implementations accept calls from any thread.
#pragma once

#include "Hestrand/Classes/Services/ObjectPresentationServicing.h"
#include "Tessaline/Service.h"

namespace hestrand {

class HestrandServicing : public tessaline::Service, public ObjectPresentationServicing {};

}  // namespace hestrand
