// Our VST 3 interface layer, base part: the scalar types, result codes, interface identifiers and
// FUnknown, declared from the format's published interface descriptions (no SDK text is used).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Every interface method uses the platform's COM calling convention: __stdcall on Windows (which
// x86-64 compilers treat as their one convention), the default elsewhere.
#if defined(_WIN32)
#define KELTO_VST3_CALL __stdcall
#else
#define KELTO_VST3_CALL
#endif

namespace v3 {

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using TBool = uint8_t;
using char16 = char16_t;
using TChar = char16_t;
using String128 = TChar[128];
using FIDString = const char*;
using CString = const char*;
using tresult = int32_t;

// Result codes: COM's HRESULT values on Windows, small integers elsewhere.
#if defined(_WIN32)
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002L);
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057L);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001L);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005L);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFL);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000EL);
#else
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif

// A 16-byte interface or class identifier as it lies in memory.
using TUID = char[16];

// An identifier written as the format writes it: four 32-bit words. In memory the words are kept
// most significant byte first, except on Windows, where the first three fields (32, 16 and 16
// bits) follow COM's GUID layout, least significant byte first.
struct Uid {
    uint8_t bytes[16];

    static constexpr Uid make(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
        Uid id{};
#if defined(_WIN32)
        const uint8_t order[8] = {static_cast<uint8_t>(l1), static_cast<uint8_t>(l1 >> 8),
                                  static_cast<uint8_t>(l1 >> 16), static_cast<uint8_t>(l1 >> 24),
                                  static_cast<uint8_t>(l2 >> 16), static_cast<uint8_t>(l2 >> 24),
                                  static_cast<uint8_t>(l2), static_cast<uint8_t>(l2 >> 8)};
        for (int i = 0; i < 8; ++i) id.bytes[i] = order[i];
#else
        for (int i = 0; i < 4; ++i) id.bytes[i] = static_cast<uint8_t>(l1 >> (24 - 8 * i));
        for (int i = 0; i < 4; ++i) id.bytes[4 + i] = static_cast<uint8_t>(l2 >> (24 - 8 * i));
#endif
        for (int i = 0; i < 4; ++i) id.bytes[8 + i] = static_cast<uint8_t>(l3 >> (24 - 8 * i));
        for (int i = 0; i < 4; ++i) id.bytes[12 + i] = static_cast<uint8_t>(l4 >> (24 - 8 * i));
        return id;
    }

    bool equals(const void* other) const { return other && std::memcmp(bytes, other, 16) == 0; }
    const char* data() const { return reinterpret_cast<const char*>(bytes); }
    void copyTo(char* out) const { std::memcpy(out, bytes, 16); }
};
static_assert(sizeof(Uid) == 16);

// The root of every interface: identity by identifier and a reference count. The methods' order is
// the vtable's; there is no virtual destructor (objects are destroyed through release).
class FUnknown {
public:
    virtual tresult KELTO_VST3_CALL queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32 KELTO_VST3_CALL addRef() = 0;
    virtual uint32 KELTO_VST3_CALL release() = 0;
    static constexpr Uid iid = Uid::make(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

protected:
    ~FUnknown() = default;
};

// A byte stream the host hands over for state (and a plug-in may hand to a host).
class IBStream : public FUnknown {
public:
    enum SeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
    virtual tresult KELTO_VST3_CALL read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult KELTO_VST3_CALL write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult KELTO_VST3_CALL seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult KELTO_VST3_CALL tell(int64* pos) = 0;
    static constexpr Uid iid = Uid::make(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

protected:
    ~IBStream() = default;
};

// Copies ASCII (or UTF-8 limited to ASCII) text into a 16-bit string of `capacity` units, always
// terminated; other bytes become '?'.
inline void copyToString16(char16* out, size_t capacity, const char* text) {
    if (capacity == 0) return;
    size_t i = 0;
    for (; text && text[i] && i + 1 < capacity; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out[i] = c < 0x80 ? static_cast<char16>(c) : u'?';
    }
    out[i] = 0;
}

// The ASCII part of a 16-bit string, into `capacity` bytes, always terminated; false when a unit
// outside ASCII was met (it is written as '?') or the text was cut short.
inline bool copyFromString16(char* out, size_t capacity, const char16* text, size_t textCapacity = 128) {
    if (capacity == 0) return false;
    bool exact = true;
    size_t i = 0;
    for (; text && i < textCapacity && text[i]; ++i) {
        if (i + 1 >= capacity) {
            exact = false;
            break;
        }
        const char16 c = text[i];
        if (c >= 0x80) exact = false;
        out[i] = c < 0x80 ? static_cast<char>(c) : '?';
    }
    out[i] = 0;
    return exact;
}

}  // namespace v3
