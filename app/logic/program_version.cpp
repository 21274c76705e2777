/*
 * Gives the version the build defines as QVR_VERSION, else fixed text.
 */
#include "app/logic/program_version.h"

namespace qvr {

const char* ProgramVersion() {
#ifdef QVR_VERSION
    return QVR_VERSION;
#else
    return "*****";
#endif
}

}  // namespace qvr
