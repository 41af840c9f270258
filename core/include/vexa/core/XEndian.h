// Little-endian integers in byte buffers, the byte order of every file and message the program reads and
// writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace vx {

// The integer in the sizeof(T) bytes at p.
template <class T>
T GetLE(const void* p) {
    using U = std::make_unsigned_t<T>;
    const auto* b = static_cast<const unsigned char*>(p);
    U v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v = static_cast<U>(v | static_cast<U>(static_cast<U>(b[i]) << (8 * i)));
    return static_cast<T>(v);
}

// Writes the integer into the sizeof(T) bytes at p.
template <class T>
void PutLE(void* p, T value) {
    const auto v = static_cast<std::make_unsigned_t<T>>(value);
    auto* b = static_cast<unsigned char*>(p);
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Appends the integer's sizeof(T) bytes.
template <class T>
void AppendLE(std::string& out, T value) {
    char b[sizeof(T)];
    PutLE(b, value);
    out.append(b, sizeof(T));
}

}  // namespace vx
