// Race documents: reading and scoring must fail with our error or succeed, never crash.
#include <cstddef>
#include <cstdint>

#include "engine/errors.h"
#include <string_view>

#include "engine/race.h"
#include "engine/race_document.h"
#include "engine/race_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pugi::xml_document doc;
    try {
        // As race files are read: comments and instructions kept, a DOCTYPE refused.
        doc = qvr::ParseRaceDocument(
            "fuzz.xml", std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const qvr::Exception&) {
        return 0;
    }
    try {
        qvr::ReadRaceDocument(doc.document_element());
    } catch (const qvr::Exception&) {
    }
    try {
        qvr::TQVRRace race(doc.document_element());
        race.Score();
    } catch (const qvr::Exception&) {
    }
    return 0;
}
