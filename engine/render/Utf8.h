#pragma once
/*
 * UTF-8 decoding for text layout.
 *
 * Font calls it for every label and world text. Malformed input (stray
 * continuation bytes, truncated or overlong sequences, surrogates, values past
 * U+10FFFF) decodes to U+FFFD one byte at a time, so no byte string can make
 * layout loop or read past the end.
 */
#include <cstddef>
#include <string_view>

namespace engine {

inline constexpr char32_t cReplacementCharacter = 0xFFFD;

/// Decodes the code point at `pos` and advances `pos` past it (at least one byte).
char32_t DecodeUtf8(std::string_view text, size_t& pos);

}  // namespace engine
