// PNG decoding with GDI+ from a memory stream, into straight-alpha BGRA rows.
#include <windows.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <cstring>
#include <memory>

#include "gui/PngDecoder.h"
#include "gui/win32/GdiplusSession.h"

namespace {

// Checks the signature and the claimed size by hand, then lets GDI+ decode from a memory stream
// and copies the locked rows into a tightly packed buffer. The GDI+ hold, the stream and the
// bitmap are released in the reverse of the order they were made, and every failure leaves the
// picture empty.
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The header's size, read before GDI+ sees the data: GDI+ would decode any format it knows and
// allocate whatever a damaged header claims.
bool pngHeaderIsSane(const unsigned char* data, size_t size) {
    // 33 bytes are the 8 of the signature and the 25 of a whole IHDR chunk: length, type at 12,
    // width at 16, height at 20, the rest and the checksum.
    if (size < 33 || std::memcmp(data, kPngSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    auto bigEndian = [](const unsigned char* p) {
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
    };
    const uint32_t width = bigEndian(data + 16);
    const uint32_t height = bigEndian(data + 20);
    return width > 0 && height > 0 && width <= kLargestPictureSide && height <= kLargestPictureSide;
}

}  // namespace

bool decodePng(const unsigned char* data, size_t size, DecodedPicture& picture) {
    picture = DecodedPicture{};
    // The upper limit also keeps the cast to UINT below from losing bits.
    if (!data || size == 0 || size > 0x7FFFFFFF || !pngHeaderIsSane(data, size)) return false;
    // Keeps GDI+ running for this call even when no editor is open.
    GdiplusSession session;
    if (!session.isStarted()) return false;
    IStream* stream = SHCreateMemStream(data, static_cast<UINT>(size));
    if (!stream) return false;
    bool decoded = false;
    {
        // The bitmap reads from the stream for as long as it lives, so this block ends it before
        // the stream is released.
        std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream));
        if (bitmap && bitmap->GetLastStatus() == Gdiplus::Ok) {
            const UINT width = bitmap->GetWidth();
            const UINT height = bitmap->GetHeight();
            Gdiplus::BitmapData rows{};
            Gdiplus::Rect whole(0, 0, static_cast<INT>(width), static_cast<INT>(height));
            if (width > 0 && height > 0 && width <= kLargestPictureSide && height <= kLargestPictureSide &&
                bitmap->LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &rows) == Gdiplus::Ok) {
                picture.bgra.resize(static_cast<size_t>(width) * height * 4);
                // Copied row by row because Stride is the distance between GDI+'s rows, which need
                // not equal width * 4 and may be negative.
                for (UINT y = 0; y < height; ++y)
                    std::memcpy(picture.bgra.data() + static_cast<size_t>(y) * width * 4,
                                static_cast<const unsigned char*>(rows.Scan0) + static_cast<ptrdiff_t>(y) * rows.Stride,
                                static_cast<size_t>(width) * 4);
                bitmap->UnlockBits(&rows);
                picture.width = static_cast<int32_t>(width);
                picture.height = static_cast<int32_t>(height);
                decoded = true;
            }
        }
    }
    stream->Release();
    if (!decoded) picture = DecodedPicture{};
    return decoded;
}
