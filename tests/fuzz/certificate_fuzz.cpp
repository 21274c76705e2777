// Certificate record texts (JSON or legacy lines): reading must fail with our error or succeed,
// never crash; a boat that reads must check and score its curves without undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/boat.h"
#include "engine/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto boat = qvr::TQVRBoat::Create(text);
        for (const auto& curve : boat->Curves()) {
            try {
                curve->Check();
                curve->ApproximateWind(6.5);
            } catch (const qvr::Exception&) {
            }
        }
    } catch (const qvr::Exception&) {
    }
    return 0;
}
