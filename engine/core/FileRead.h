#pragma once
/*
 * Whole-file reads with a size cap, shared by every loader. A file is read only
 * when it is a regular file no larger than its format's cap: a path naming a
 * device (/dev/zero), a directory or a pipe, or a file of absurd size, is
 * refused before a byte is read, so no loader reads without end or allocates
 * from a hostile size.
 */
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

/// Largest file each format reads (bytes).
inline constexpr std::uintmax_t cMaxJsonFileBytes = std::uintmax_t(64) << 20;
/// A mesh at the 2^26-vertex cap with every attribute is ~3 GB; nothing the game draws comes near 256 MB.
inline constexpr std::uintmax_t cMaxMeshFileBytes = std::uintmax_t(256) << 20;
/// PNG files: a 16 384 px square texture compresses far below this.
inline constexpr std::uintmax_t cMaxImageFileBytes = std::uintmax_t(128) << 20;
/// Header + 8193^2 f32 heights + 2^26 u8 weights: the largest terrain the format can hold.
inline constexpr std::uintmax_t cMaxTerrainFileBytes = 36 + std::uintmax_t(8193) * 8193 * 4 + (std::uintmax_t(1) << 26);
/// Sound files: 10 minutes of 48 kHz stereo 32-bit PCM is ~230 MB.
inline constexpr std::uintmax_t cMaxAudioFileBytes = std::uintmax_t(256) << 20;
/// TrueType fonts.
inline constexpr std::uintmax_t cMaxFontFileBytes = std::uintmax_t(32) << 20;

/// Why `file` may not be read whole: "" when it is a regular file of at most `maxBytes`,
/// else "cannot open the file", "is not a regular file" or "has N bytes, more than the M ...".
std::string FileReadProblem(const std::filesystem::path& file, std::uintmax_t maxBytes);

/// Reads a regular file of at most `maxBytes` into `out`; false with `problem` set otherwise.
bool ReadFileCapped(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& out,
                    std::string& problem);

}  // namespace engine
