/*
 * Writes one text to disk and adds its path and content hash to the caller's list, which gains an
 * entry only after fwrite has taken the whole text.
 */
#include "tools/contentgen/ManifestFile.h"

#include <cstdint>
#include <cstdio>
#include <span>

#include <fmt/format.h>

#include "tools/content/ContentHash.h"

namespace engine::content {

bool WriteManifestedFile(const std::filesystem::path& root, const std::string& file, const std::string& text,
                         nlohmann::json& files, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories((root / file).parent_path(), ec);
  // Binary mode keeps newlines untranslated, so the file holds the same bytes that are hashed
  // below.
  FILE* f = std::fopen((root / file).string().c_str(), "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
    if (f) std::fclose(f);
    error = (root / file).string() + ": cannot write";
    return false;
  }
  std::fclose(f);
  ContentHasher h;
  h.Bytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  files.push_back(nlohmann::json{{"path", file}, {"hash", fmt::format("{:016x}", h.Value())}});
  return true;
}

}  // namespace engine::content
