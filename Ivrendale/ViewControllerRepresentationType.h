// A requested kind of representation that is a view controller.
#pragma once

#include "Ivrendale/RepresentationType.h"

namespace ivrendale {

class ViewControllerRepresentationType : public virtual RepresentationType {};

}  // namespace ivrendale
