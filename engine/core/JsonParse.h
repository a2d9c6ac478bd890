#pragma once
/*
 * The one way the engine and the game turn JSON text into a value.
 *
 * Before nlohmann-json builds the document, a single pass over the text
 * measures how deeply arrays and objects nest (outside strings) and refuses
 * anything nested deeper than the limit: a copy, a comparison, a dump or any
 * loader that walks the value recursively is then bounded by the limit, never
 * by the file. The parse itself is nlohmann's iterative parser. Errors come
 * back as one line naming the file, line and column:
 *
 *   "assets/x.json:3:17: nested too deeply (more than 64 levels)"
 *   "assets/x.json:1:9: malformed JSON: syntax error ..."
 *
 * Callers log the line (or, like Prefs, fold it into their own message) and
 * go on with defaults. Nothing here throws.
 */
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// Deepest nesting of arrays and objects any data file of the game may use.
/// The deepest file shipped (a template with its component records) needs
/// under 20; the limit keeps every recursive walk far from the stack's end.
constexpr int cMaxJsonDepth = 64;

struct JsonParseResult {
  bool ok = false;
  std::string error;    ///< "FILE:LINE:COL: problem" when !ok.
  std::string problem;  ///< The problem alone ("nested too deeply (more than 64 levels)").
  size_t line = 0, column = 0;  ///< Where it was found (1-based); 0 when unknown.
};

/// Parses `text` into `out` with the depth limit. `file` names the source in the
/// error (a path, or a label such as "command line").
JsonParseResult ParseJson(std::string_view text, std::string_view file, nlohmann::json& out,
                          int maxDepth = cMaxJsonDepth);

/// Line and column (1-based) of a byte offset, for messages.
void JsonTextPosition(std::string_view text, size_t offset, size_t& line, size_t& column);

/// "an object of 3 members", "an array of 12 elements", "a string", "the number 1e+300":
/// what a value holds, in a few words, without walking into it.
std::string DescribeJsonValue(const nlohmann::json& j);

/// A value as a message quotes it: scalars as JSON text (a long string cut
/// short), arrays and objects described (see DescribeJsonValue), never dumped.
std::string JsonBrief(const nlohmann::json& j);

}  // namespace engine
