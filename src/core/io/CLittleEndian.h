/*
 * Reads and writes 16- and 32-bit unsigned values least significant byte first, one byte at a
 * time, so host byte order and alignment play no part.
 */
#pragma once

#include <cstdint>

// Little-endian values at a byte pointer, for records read or written whole.
class CLittleEndian {
public:
    // Bytes 0x34, 0x12 give 0x1234.
    static std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
    static std::uint32_t U32(const std::uint8_t* p)
    {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    // Only the low 16 bits of v are stored.
    static void Put16(std::uint8_t* p, unsigned v)
    {
        p[0] = static_cast<std::uint8_t>(v & 0xFF);
        p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    }
    static void Put32(std::uint8_t* p, std::uint32_t v)
    {
        p[0] = static_cast<std::uint8_t>(v & 0xFF);
        p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
        p[2] = static_cast<std::uint8_t>((v >> 16) & 0xFF);
        p[3] = static_cast<std::uint8_t>((v >> 24) & 0xFF);
    }
};
