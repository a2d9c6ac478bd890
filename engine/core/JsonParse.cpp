/*
 * Turns JSON text into a value in two passes: a linear bracket scan that enforces the depth limit,
 * then the nlohmann parse. A failure in either becomes a JsonParseResult, with the byte offset
 * translated to a line and column when one is known. Separate helpers describe already parsed
 * values in short phrases for error messages.
 */
#include "engine/core/JsonParse.h"

#include "engine/core/Format.h"

namespace engine {
namespace {

/// Offset of the first bracket that opens level maxDepth + 1, or npos. Strings
/// are skipped with their escapes; anything else malformed is left to the parser.
size_t FindTooDeep(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Steps over the escaped character, so an escaped quote does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      // Brackets inside a string are plain text and must not change the depth.
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        // With maxDepth 2, the text [[[ returns offset 2, the third bracket.
        if (++depth > maxDepth) return i;
        break;
      case ']':
      case '}':
        // A stray closer must not push the depth below zero, or later openers would be
        // undercounted and slip past the limit.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return std::string_view::npos;
}

/// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest is what a reader needs.
std::string_view StripExceptionTag(std::string_view text) {
  if (!text.empty() && text.front() == '[') {
    const auto end = text.find("] ");
    if (end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  return text;
}

}  // namespace

void JsonTextPosition(std::string_view text, size_t offset, size_t& line, size_t& column) {
  line = 1;
  column = 1;
  for (size_t i = 0; i < text.size() && i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

// On failure `out` keeps its previous value: the depth check returns before touching it, and a
// throwing parse never reaches the assignment.
JsonParseResult ParseJson(std::string_view text, std::string_view file, nlohmann::json& out, int maxDepth) {
  JsonParseResult r;
  size_t line = 1, column = 1;
  if (const size_t at = FindTooDeep(text, maxDepth); at != std::string_view::npos) {
    JsonTextPosition(text, at, line, column);
    r.problem = Format("nested too deeply (more than {0} levels)", maxDepth);
    r.line = line;
    r.column = column;
    r.error = Format("{0}:{1}:{2}: {3}", file, line, column, r.problem);
    return r;
  }
  try {
    out = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte is 1-based: the byte the parser stopped at.
    JsonTextPosition(text, e.byte > 0 ? e.byte - 1 : 0, line, column);
    r.problem = Format("malformed JSON: {0}", StripExceptionTag(e.what()));
    r.line = line;
    r.column = column;
    r.error = Format("{0}:{1}:{2}: {3}", file, line, column, r.problem);
    return r;
  } catch (const std::exception& e) {
    // These exceptions carry no byte offset, so line and column stay 0 and the error names only
    // the file.
    r.problem = Format("malformed JSON: {0}", StripExceptionTag(e.what()));
    r.error = Format("{0}: {1}", file, r.problem);
    return r;
  }
  r.ok = true;
  return r;
}

std::string DescribeJsonValue(const nlohmann::json& j) {
  using V = nlohmann::json::value_t;
  switch (j.type()) {
    case V::null: return "null";
    case V::boolean: return j.get<bool>() ? "true" : "false";
    case V::string: {
      const auto& s = j.get_ref<const std::string&>();
      // Strings up to 32 bytes are quoted in full; longer ones are reduced to their size to keep
      // the message short.
      if (s.size() <= 32) return Format("the string \"{0}\"", s);
      return Format("a string of {0} bytes", s.size());
    }
    case V::number_integer:
    case V::number_unsigned:
    case V::number_float: return Format("the number {0}", j.dump());
    case V::array: return Format("an array of {0} elements", j.size());
    case V::object: return Format("an object of {0} members", j.size());
    case V::binary: return "binary data";
    case V::discarded: return "nothing";
  }
  return "a value";
}

std::string JsonBrief(const nlohmann::json& j) {
  if (j.is_array() || j.is_object() || j.is_binary()) return DescribeJsonValue(j);
  // The replace handler substitutes invalid UTF-8; the default strict one would throw while a
  // message is being built.
  std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // 37 bytes plus three dots make exactly 40, the longest text left uncut.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

}  // namespace engine
