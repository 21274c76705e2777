#include "engine/errors.h"

namespace qvr {

std::string DescribeError(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) {
        return own->KindName() + ": " + own->what();
    }
    // Anything foreign (out of memory, a library's own error) is reported under the general kind.
    return std::string("Exception: ") + e.what();
}

}  // namespace qvr
