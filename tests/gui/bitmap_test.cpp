// Pictures through the toolkit's PNG decoder of the platform: sizes, premultiplied pixels, and
// data that is not a whole PNG picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/resources/KeltoPictures.h"
#include "gui/CBitmap.h"

namespace {

// Returns a copy, so the damage cases below can cut and edit the bytes without touching the
// table's own data. A number the table does not hold gives an empty vector.
std::vector<unsigned char> resourceBytes(int id) {
    const BitmapResource r = keltoPictures().find(id);
    if (!r.data) return {};
    return std::vector<unsigned char>(r.data, r.data + r.size);
}

// PNG stores its integers most significant byte first. Each byte is widened to uint32_t before the
// shift, since a promoted int would overflow when a byte of 128 or more moves up by 24.
uint32_t bigEndian(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void putBigEndian(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// The chunk checksum (CRC-32 of type and data), so that an edited header is a well-formed one.
uint32_t crc32(const unsigned char* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only when a one is shifted out.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

struct Loaded {
    bool loaded;
    int32_t width, height;
};

// Copies the state out before forget, which gives up the only reference. Anything not loaded must
// also have null pixels and a size of 0 by 0.
Loaded load(const std::vector<unsigned char>& bytes) {
    CBitmap* bitmap = new CBitmap(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    Loaded result{bitmap->isLoaded(), bitmap->getWidth(), bitmap->getHeight()};
    if (!bitmap->isLoaded()) {
        EXPECT_EQ(bitmap->getPixels(), nullptr);
        EXPECT_EQ(bitmap->getWidth(), 0);
        EXPECT_EQ(bitmap->getHeight(), 0);
    }
    bitmap->forget();
    return result;
}

TEST(Bitmap, EveryPictureLoadsWithItsHeadersSizeAndPremultipliedPixels) {
    for (int id = 128; id <= 140; ++id) {
        const std::vector<unsigned char> bytes = resourceBytes(id);
        // 33 bytes are the 8-byte signature and the 25-byte header chunk: length 4, type 4, data
        // 13, checksum 4. Having more keeps the reads at 16 (width) and 20 (height) inside the
        // data.
        ASSERT_GT(bytes.size(), 33u) << id;
        CBitmap* bitmap = new CBitmap(keltoPictures(), id);
        ASSERT_TRUE(bitmap->isLoaded()) << id;
        EXPECT_EQ(bitmap->getResourceId(), id);
        EXPECT_EQ(static_cast<uint32_t>(bitmap->getWidth()), bigEndian(bytes.data() + 16)) << id;
        EXPECT_EQ(static_cast<uint32_t>(bitmap->getHeight()), bigEndian(bytes.data() + 20)) << id;
        const uint32_t* pixels = bitmap->getPixels();
        ASSERT_NE(pixels, nullptr);
        const size_t count = static_cast<size_t>(bitmap->getWidth()) * bitmap->getHeight();
        size_t opaque = 0, clear = 0, broken = 0;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t p = pixels[i];
            const uint32_t a = p >> 24;
            opaque += a == 255;
            clear += a == 0;
            // Premultiplied: no channel exceeds the alpha, and a clear pixel is all zero.
            if (((p >> 16) & 255) > a || ((p >> 8) & 255) > a || (p & 255) > a || (a == 0 && p != 0)) ++broken;
        }
        EXPECT_EQ(broken, 0u) << id;
        // At least one pixel must be fully opaque or fully clear; a picture of partial alphas
        // alone fails.
        EXPECT_GT(opaque + clear, 0u) << id;
        bitmap->forget();
    }
    // The background covers the whole window.
    CBitmap* background = new CBitmap(keltoPictures(), 128);
    EXPECT_EQ(background->getWidth(), 552);
    EXPECT_EQ(background->getHeight(), 372);
    // ASSERT stops at the first pixel that is not opaque, instead of reporting up to 205344 of
    // them.
    for (size_t i = 0; i < 552u * 372u; ++i) ASSERT_EQ(background->getPixels()[i] >> 24, 255u) << i;
    background->forget();
}

TEST(Bitmap, ReferencesKeepThePictureUntilTheLastForget) {
    // Construction holds one reference and remember adds a second, so two forgets balance them.
    CBitmap* bitmap = new CBitmap(keltoPictures(), 129);
    bitmap->remember();
    bitmap->forget();
    EXPECT_TRUE(bitmap->isLoaded());  // still alive: one reference left
    bitmap->forget();
}

TEST(Bitmap, NumbersWithoutAPictureLeaveItEmpty) {
    // 127 and 141 lie just outside the pictures' range of 128 to 140.
    for (int id : {-1, 0, 127, 141, 1 << 30}) {
        CBitmap* bitmap = new CBitmap(keltoPictures(), id);
        EXPECT_FALSE(bitmap->isLoaded()) << id;
        EXPECT_EQ(bitmap->getPixels(), nullptr) << id;
        bitmap->forget();
    }
}

struct DamageCase {
    const char* name;
    // A function rather than the bytes, so the picture is read when the case runs, not when the
    // cases are listed.
    std::vector<unsigned char> (*make)();
};

std::vector<unsigned char> truncatedHalf() {
    std::vector<unsigned char> b = resourceBytes(129);
    b.resize(b.size() / 2);
    return b;
}
std::vector<unsigned char> signatureOnly() {
    std::vector<unsigned char> b = resourceBytes(129);
    // Eight bytes are the PNG signature, with no chunk after it.
    b.resize(8);
    return b;
}
std::vector<unsigned char> headerOnly() {
    std::vector<unsigned char> b = resourceBytes(129);
    // Ends exactly after the header chunk, so no pixel data follows.
    b.resize(33);
    return b;
}
// A header, with a valid checksum, claiming a picture far beyond any of ours.
std::vector<unsigned char> hugeHeader() {
    std::vector<unsigned char> b = resourceBytes(129);
    putBigEndian(b.data() + 16, 1u << 30);
    putBigEndian(b.data() + 20, 1u << 30);
    // The checksum at 29 covers the 4 type bytes and 13 data bytes from 12 to 28. With it renewed,
    // the claimed size of 2^30 by 2^30 is what has to be refused, not a bad checksum.
    putBigEndian(b.data() + 29, crc32(b.data() + 12, 17));
    return b;
}
std::vector<unsigned char> zeroSized() {
    std::vector<unsigned char> b = resourceBytes(129);
    // Only the width becomes zero; the height stays as it was.
    putBigEndian(b.data() + 16, 0);
    putBigEndian(b.data() + 29, crc32(b.data() + 12, 17));
    return b;
}
// The compressed pixel data overwritten: a well-formed file whose contents do not inflate.
std::vector<unsigned char> scrambledPixels() {
    std::vector<unsigned char> b = resourceBytes(129);
    // Walks the chunks from behind the signature. Each takes 12 bytes besides its data, so the
    // 13-byte header chunk leads from 8 to 33.
    for (size_t at = 8; at + 12 <= b.size();) {
        const uint32_t length = bigEndian(b.data() + at);
        if (std::string(reinterpret_cast<const char*>(b.data() + at + 4), 4) == "IDAT") {
            // The first byte becomes 0xA5, whose low four bits are 5, where a zlib stream needs 8
            // for deflate.
            for (uint32_t i = 0; i < length; ++i) b[at + 8 + i] = static_cast<unsigned char>(0xA5 ^ (i * 7));
            putBigEndian(b.data() + at + 8 + length, crc32(b.data() + at + 4, length + 4));
        }
        at += 12 + length;
    }
    return b;
}
std::vector<unsigned char> notAPicture() {
    std::vector<unsigned char> b(4096);
    // Starts with 7 and 138, whereas a PNG starts with 137.
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>(i * 131 + 7);
    return b;
}
// A whole 1x1 BMP: a picture, but not PNG data.
std::vector<unsigned char> bitmapFile() {
    // 58 bytes: 54 of headers, then one red pixel as blue, green, red and a padding byte that
    // fills the row to four.
    std::vector<unsigned char> b = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0,
                                    1,   0,   0,  0, 1, 0, 24, 0, 0, 0, 0,  0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0,   0,   0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 255, 0};
    return b;
}
std::vector<unsigned char> nothing() { return {}; }

class DamagedData : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedData, LeavesTheBitmapEmpty) {
    const std::vector<unsigned char> bytes = GetParam().make();
    const Loaded result = load(bytes);
    EXPECT_FALSE(result.loaded) << result.width << "x" << result.height;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedData,
    testing::Values(DamageCase{"TruncatedHalf", truncatedHalf}, DamageCase{"SignatureOnly", signatureOnly},
                    DamageCase{"HeaderOnly", headerOnly}, DamageCase{"HugeHeader", hugeHeader},
                    DamageCase{"ZeroWidth", zeroSized}, DamageCase{"ScrambledPixels", scrambledPixels},
                    DamageCase{"NotAPicture", notAPicture}, DamageCase{"BmpFile", bitmapFile},
                    DamageCase{"Nothing", nothing}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

}  // namespace
