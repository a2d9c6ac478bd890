/*
 * Turns numbers into display text and expands numbered placeholders. FormatComposite walks the
 * pattern once and lets each argument's writer append directly to the output, so inserted text is
 * not scanned for placeholders again.
 */
#include "engine/core/Format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

std::string FormatFloat(double value, int significantDigits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0.0) return "0";  // also folds -0 into "0"

  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", significantDigits, value);
  std::string s(buf);

  // %g switches to an exponent below 1e-4; keep plain decimals down to 1e-5 and
  // write exponents the way our labels show them: "1E+07", "1E-06".
  const auto e = s.find('e');
  if (e == std::string::npos) return s;
  const int exponent = std::atoi(s.c_str() + e + 1);
  if (exponent >= -5 && exponent < significantDigits) {
    // The precision keeps the same count of significant digits: 0.00001234 with 7 digits has
    // exponent -5, so 7 - 1 + 5 = 11 decimals give 0.00001234000, trimmed below to 0.00001234.
    std::snprintf(buf, sizeof buf, "%.*f", significantDigits - 1 - exponent, value);
    s = buf;
    if (s.find('.') != std::string::npos) {
      while (!s.empty() && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
  }
  std::string mantissa = s.substr(0, e);
  char exp[16];
  std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  // For example, 12345678 with 7 digits comes from %g as 1.234568e+07 and leaves as 1.234568E+07.
  return mantissa + exp;
}

namespace detail {

std::string FormatComposite(std::string_view pattern, const FormatArgRef* args, int count) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '{') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
        out.push_back('{');
        ++i;
        continue;
      }
      // "{N}" or "{N:format}"; the format part is accepted and ignored.
      size_t j = i + 1;
      int index = 0;
      bool digits = false;
      while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
        index = index * 10 + (pattern[j] - '0');
        digits = true;
        ++j;
      }
      size_t close = pattern.find('}', j);
      if (digits && close != std::string_view::npos && (pattern[j] == '}' || pattern[j] == ':') &&
          index < count) {
        args[index].write(out, args[index].value);
        i = close;
        continue;
      }
      // Not a usable placeholder: only the brace is emitted and the scan goes on behind it, so
      // "{5}" with two arguments prints unchanged.
      out.push_back(c);
    } else if (c == '}') {
      // A doubled and a lone closing brace both print one.
      if (i + 1 < pattern.size() && pattern[i + 1] == '}') ++i;
      out.push_back('}');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace detail
}  // namespace engine
