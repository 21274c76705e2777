// Series files and discard rules: reading must fail with our error or succeed, never crash, and
// what is read writes back to a text that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/errors.h"
#include "results/series_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        qvr::ParseDiscardRule(text);
    } catch (const qvr::Exception&) {
    }
    try {
        const qvr::SeriesDefinition series = qvr::ParseSeries(text, "fuzz.qvrseries");
        const qvr::SeriesDefinition again =
            qvr::ParseSeries(qvr::SeriesJson(series), "fuzz.qvrseries");
        if (again.Races != series.Races || again.Discards != series.Discards ||
            again.Entries != series.Entries) {
            std::abort();
        }
    } catch (const qvr::Exception&) {
    }
    return 0;
}
