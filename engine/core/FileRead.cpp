/*
 * Loads whole files into memory under a caller-given size cap. ReadFileCapped first asks
 * FileReadProblem for a reason to refuse, then reads in 64 KiB blocks and checks the cap again
 * after each one. The problem string carries the outcome: empty means success so far.
 */
#include "engine/core/FileRead.h"

#include <cstdio>

#include "engine/core/Format.h"

namespace fs = std::filesystem;

namespace engine {

std::string FileReadProblem(const fs::path& file, std::uintmax_t maxBytes) {
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  if (ec || !fs::exists(st)) return "cannot open the file";
  if (!fs::is_regular_file(st)) return "is not a regular file";
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return "cannot open the file";
  if (size > maxBytes)
    return Format("has {0} bytes, more than the {1} a file of this kind may have", size, maxBytes);
  return {};
}

bool ReadFileCapped(const fs::path& file, std::uintmax_t maxBytes, std::string& out, std::string& problem) {
  out.clear();
  problem = FileReadProblem(file, maxBytes);
  if (!problem.empty()) return false;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) {
    problem = "cannot open the file";
    return false;
  }
  std::error_code ec;
  out.reserve(static_cast<size_t>(fs::file_size(file, ec)));
  // The size was checked, but the file may grow while it is read: stop one byte past the cap.
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    out.append(buffer, n);
    if (out.size() > maxBytes) {
      problem = Format("has more than the {0} bytes a file of this kind may have", maxBytes);
      break;
    }
  }
  // The error flag belongs to the stream, so it has to be read before fclose.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (problem.empty() && failed) problem = "cannot be read";
  if (!problem.empty()) {
    // Drops the partial content, so a caller never mistakes a truncated file for a whole one.
    out.clear();
    return false;
  }
  return true;
}

}  // namespace engine
