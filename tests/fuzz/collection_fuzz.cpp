// Certificate collections (JSON and line collections, any encoding): loading must fail with our
// error or succeed, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/errors.h"
#include "sources/collection_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (qvr::TextEncoding encoding : {qvr::TextEncoding::UTF8, qvr::TextEncoding::Auto}) {
        qvr::DataTable table(qvr::TDMRMS::BoatColumns());
        table.SetReadOnly(false);
        try {
            qvr::TDMRMS::LoadData(std::string(reinterpret_cast<const char*>(data), size), encoding,
                                  table);
        } catch (const qvr::Exception&) {
        }
    }
    return 0;
}
