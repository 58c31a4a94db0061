// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/PngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace mk::sdl {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Text chunks, colour profiles and the like are small; a bigger one is not worth its memory.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// What a file looks like when it is not a PNG, for a message a person can act on.
const char* guessOther(const std::string& b) {
    auto starts = [&](const char* s) { return b.compare(0, std::strlen(s), s) == 0; };
    if (starts("GIF8"))
        return "a GIF picture";
    if (starts("\xFF\xD8\xFF"))
        return "a JPEG picture";
    if (starts("BM"))
        return "a BMP picture";
    if (starts("RIFF") && b.size() >= 12 && b.compare(8, 4, "WEBP") == 0)
        return "a WebP picture";
    if (starts("gimp xcf"))
        return "an XCF picture";
    if (starts("<") || starts("\xEF\xBB\xBF<"))
        return "text (SVG or XML?)";
    return nullptr;
}

// Walks the chunk list without decoding anything: the header must come first and declare a
// size within the caps, and no chunk may claim more bytes than the file has.
bool checkStructure(const std::string& bytes, std::string& problem) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (n < sizeof kSignature || std::memcmp(p, kSignature, sizeof kSignature) != 0) {
        const char* other = guessOther(bytes);
        problem =
            std::string("not a PNG file") + (other ? std::string(" (it is ") + other + ")" : "");
        return false;
    }
    size_t at = sizeof kSignature;
    if (n < at + 8 + 13 + 4 || bigEndian32(p + at) != 13 ||
        std::memcmp(p + at + 4, "IHDR", 4) != 0) {
        problem = "damaged PNG file (no header)";
        return false;
    }
    const std::uint32_t w = bigEndian32(p + at + 8), h = bigEndian32(p + at + 12);
    if (w == 0 || h == 0 || w > kMaxPictureSide || h > kMaxPictureSide ||
        std::uint64_t{w} * h > kMaxPicturePixels) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "%u x %u pixels, more than a picture may have (%d on a side, %zu in all)", w,
                      h, kMaxPictureSide, kMaxPicturePixels);
        problem = w == 0 || h == 0 ? "damaged PNG file (zero size)" : text;
        return false;
    }
    while (at + 8 <= n) {
        const std::uint64_t length = bigEndian32(p + at);
        const bool end = std::memcmp(p + at + 4, "IEND", 4) == 0;
        if (length > 0x7FFFFFFFu || at + 12 + length > n) {
            problem = "damaged PNG file (a chunk runs past the end of the file)";
            return false;
        }
        at += 12 + length;
        if (end)
            return true;
    }
    problem = "damaged PNG file (cut short)";
    return false;
}

// libpng reports through these; the text is kept for the caller, who knows the file's name.
struct Decoding {
    const unsigned char* data;
    size_t size;
    size_t at;
    char error[200];
    char warnings[400];
};

void onError(png_structp png, png_const_charp message) {
    auto* d = static_cast<Decoding*>(png_get_error_ptr(png));
    std::snprintf(d->error, sizeof d->error, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp png, png_const_charp message) {
    auto* d = static_cast<Decoding*>(png_get_error_ptr(png));
    size_t used = std::strlen(d->warnings);
    if (used + 3 < sizeof d->warnings)
        std::snprintf(d->warnings + used, sizeof d->warnings - used, "%s%s", used ? "; " : "",
                      message);
}

void onRead(png_structp png, png_bytep out, png_size_t length) {
    auto* d = static_cast<Decoding*>(png_get_io_ptr(png));
    if (length > d->size - d->at)
        png_error(png, "cut short");
    std::memcpy(out, d->data + d->at, length);
    d->at += length;
}

// The two stages that may jump back on error hold nothing with a destructor: the pixel
// buffer and row table are made in between, by the caller.
bool readHeader(png_structp png, png_infop info, png_uint_32& w, png_uint_32& h) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
    // Everything becomes 8-bit RGBA with straight alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return png_get_rowbytes(png, info) == static_cast<png_size_t>(w) * 4;
}

bool readPixels(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

// Runs the checks and the header read that come before the pixels; with `image`, decodes
// them too.
bool readPng(const std::string& bytes, Image* out, int& width, int& height, std::string& problem) {
    problem.clear();
    if (!checkStructure(bytes, problem))
        return false;
    Decoding d{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0, {}, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        problem = "out of memory";
        return false;
    }
    png_set_read_fn(png, &d, onRead);
    png_uint_32 w = 0, h = 0;
    bool ok = readHeader(png, info, w, h);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    Image image;
    std::vector<png_bytep> rows;
    if (ok && out) {
        image.width = static_cast<int>(w);
        image.height = static_cast<int>(h);
        image.rgba.resize(static_cast<size_t>(w) * h * 4);
        rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y) rows[y] = image.pixel(0, static_cast<int>(y));
        ok = readPixels(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        problem = std::string("damaged PNG file (") + (d.error[0] ? d.error : "unreadable") + ")";
        return false;
    }
    problem = d.warnings;
    if (out)
        *out = std::move(image);
    return true;
}

void onWrite(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), length);
}

void onFlush(png_structp) {}

bool writePixels(png_structp png, png_infop info, const Image& image, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Level 1 with the row filter that suits drawn screens best on its own (SUB): the
    // adaptive choice among all five filters costs more than it saves at this level.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

bool encodePng(const Image& image, std::string& out) {
    out.clear();
    if (image.empty() || image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
        return false;
    Decoding d{nullptr, 0, 0, {}, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &d, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &out, onWrite, onFlush);
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(image.pixel(0, y));
    const bool ok = writePixels(png, info, image, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok)
        out.clear();
    return ok && !out.empty();
}

bool decodePng(const std::string& bytes, Image& out, std::string& problem) {
    int w = 0, h = 0;
    return readPng(bytes, &out, w, h, problem);
}

bool probePng(const std::string& bytes, int& width, int& height, std::string& problem) {
    return readPng(bytes, nullptr, width, height, problem);
}

}  // namespace mk::sdl
