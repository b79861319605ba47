// The host classes ObjectArray and ObjectCollection: containers of host
// objects that hold a reference to each object (and key) they keep. Their
// methods are found by declaration ("QUORLoadObjectMethod"); indexes are
// 0-based, and an object a method answers carries a reference for the
// caller. Out-of-range indexes answer nil or change nothing; Insert past the
// end appends.
#pragma once

#include "standin/host/ClassRegistry.h"

namespace standin {

void AddContainerClasses(ClassRegistry& classes);

}  // namespace standin
