/*
 * Gives the abstract sync target its out-of-line destructor.
 */
#include "sync/SyncTarget.h"

namespace quillo::sync {

// Under the Itanium ABI this anchors the vtable here.
SyncTarget::~SyncTarget() = default;

} // namespace quillo::sync
