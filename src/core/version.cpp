/*
 * Returns the build's major, minor and patch numbers, the patch number going into revision.
 */
#include "core/version.h"

namespace quorvel {

Version programVersion()
{
    return {QUORVEL_VERSION_MAJOR, QUORVEL_VERSION_MINOR, QUORVEL_VERSION_PATCH};
}

} // namespace quorvel
