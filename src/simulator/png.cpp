// The screen as a PNG, through libpng.

#include "simulator/simulator.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

namespace quorvel::simulator {

namespace {

// libpng's write callback: each chunk of encoded bytes goes to the end of the vector passed as the
// I/O pointer.
void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output goes to memory, so a flush has nothing to do.
void flushNothing(png_structp) {}

} // namespace

std::vector<std::uint8_t> screenPng(const Screen& screen, int scale)
{
    // Clamped to 1–16, so the image is 96 to 1536 pixels wide.
    scale = std::clamp(scale, 1, 16);
    // The LCD's grey-green and its dark pixels; a display that is off shows only the glass.
    constexpr std::uint8_t Paper[3] = {0xA6, 0xB3, 0x9C};
    constexpr std::uint8_t Ink[3] = {0x1E, 0x26, 0x1C};
    const int width = ScreenWidth * scale, height = ScreenHeight * scale;
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // Without a write struct there is nothing to free, so the empty vector is returned as is.
    if (!png)
        return out;
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on any later error; both structs are then freed and an empty vector
    // is returned.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division maps scale × scale output pixels to one LCD pixel: at scale 3,
            // output columns 0–2 all read pixel 0.
            const bool dark = screen.on && screen.pixel(x / scale, y / scale);
            const std::uint8_t* colour = dark ? Ink : Paper;
            std::copy(colour, colour + 3, row.begin() + static_cast<long>(x) * 3);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace quorvel::simulator
