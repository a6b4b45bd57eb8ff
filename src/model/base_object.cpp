/*
 * Registers CBaseObject's runtime class information with CObject as its base.
 */
#include "model/base_object.h"

namespace quillock {

QUILLOCK_IMPLEMENT_DYNAMIC(CBaseObject, CObject)

}  // namespace quillock
