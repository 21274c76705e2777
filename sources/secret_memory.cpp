/*
 * Stops core dumps and same-user memory reads, and zeroes secrets before emptying strings.
 */
#include "sources/secret_memory.h"

#include <sys/prctl.h>

#include <cstring>

namespace qvr {

void ForbidCoreDumps() { prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

void WipeSecret(std::string& secret) {
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace qvr
