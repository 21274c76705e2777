/*
 * Encodes a picture as a PNG in memory with libpng, then writes the file in one step. The picture
 * is first converted to 8-bit RGB. libpng sends its output bytes to a string through a write
 * callback. A libpng error stores its message through the error callback and jumps back to the
 * setjmp in WritePng, which frees the encoder and throws. The file is touched only once the whole
 * encoding has succeeded.
 */
#include "plotting/png_writer.h"

#include <png.h>

#include <string>
#include <vector>

#include "engine/atomic_file.h"
#include "engine/errors.h"

namespace qvr {
namespace {

constexpr png_uint_32 kDotsPerMetre = 3780;  // 96 dots per inch

// libpng's write callback appends each block of bytes to the string registered with
// png_set_write_fn, so the whole file builds up in memory.
void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void Flush(png_structp) {}

// Stores libpng's message in the string given to png_create_write_struct, then jumps to the setjmp
// in WritePng. It must not return, as libpng requires of an error handler.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

}  // namespace

void WritePng(const QImage& image, const std::string& path) {
    // Three bytes per pixel with no padding, which matches the 8-bit PNG_COLOR_TYPE_RGB header set
    // below.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::string encoded, error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        throw Exception("Cannot write \"" + path + "\": the PNG encoder could not start");
    }
    std::vector<png_bytep> rows(static_cast<size_t>(rgb.height()));
    // A non-zero return means OnError has jumped back here with its message in error.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw Exception("Cannot write \"" + path + "\": " + error);
    }
    png_set_write_fn(png, &encoded, Append, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgb.width()),
                 static_cast<png_uint_32>(rgb.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, kDotsPerMetre, kDotsPerMetre, PNG_RESOLUTION_METER);
    png_set_compression_level(png, 9);
    for (int y = 0; y < rgb.height(); ++y) {
        // The row pointers point into rgb's scan lines, so rgb must outlive png_write_png.
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgb.constScanLine(y));
    }
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    // This is reached only after encoding succeeded, so a libpng failure never leaves a partial
    // file.
    WriteFileAtomically(path, encoded);
}

}  // namespace qvr
