#pragma once
/*
 * Writing one generated text file and recording it in the content manifest
 * (path and content hash), as the template generators do for every file they
 * emit.
 */
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace engine::content {

/// Writes `text` to root/file (creating folders) and appends {"path", "hash"}
/// to `files`; on failure sets `error` to "<path>: cannot write" and returns false.
bool WriteManifestedFile(const std::filesystem::path& root, const std::string& file, const std::string& text,
                         nlohmann::json& files, std::string& error);

}  // namespace engine::content
