#pragma once
/*
 * Composite formatting shared by log lines and on-screen labels.
 *
 * Patterns use numbered placeholders, "{0}", "{1}", ..., with "{{" and "}}"
 * as escapes. Values are turned into text by the FormatValue overloads below;
 * floats print with at most 7 significant digits, trailing zeros removed and
 * a '.' decimal point, so 1 - 0.1 - 0.1 computed in float prints "0.8".
 * Other modules add FormatValue overloads for their own types (scene objects
 * print as their name, vectors as "(x, y, z)").
 */
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

/// Float as a player reads it: <= 7 significant digits, invariant '.', exponent only
/// for magnitudes >= 1e7 or < 1e-5 ("1E+07", "1E-06").
std::string FormatFloat(double value, int significantDigits = 7);

inline void FormatValue(std::string& out, std::string_view v) { out.append(v); }
inline void FormatValue(std::string& out, const std::string& v) { out.append(v); }
inline void FormatValue(std::string& out, const char* v) { out.append(v ? v : ""); }
inline void FormatValue(std::string& out, char v) { out.push_back(v); }
inline void FormatValue(std::string& out, bool v) { out.append(v ? "True" : "False"); }
inline void FormatValue(std::string& out, float v) { out.append(FormatFloat(v, 7)); }
inline void FormatValue(std::string& out, double v) { out.append(FormatFloat(v, 15)); }
template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>)
void FormatValue(std::string& out, T v) {
  out.append(std::to_string(v));
}
template <class E>
  requires std::is_enum_v<E>
void FormatValue(std::string& out, E v) {
  out.append(std::to_string(static_cast<std::underlying_type_t<E>>(v)));
}

namespace detail {
using ArgWriter = void (*)(std::string&, const void*);
struct FormatArgRef {
  const void* value;
  ArgWriter write;
};
template <class T>
FormatArgRef MakeArg(const T& v) {
  return {&v, [](std::string& out, const void* p) { FormatValue(out, *static_cast<const T*>(p)); }};
}
/// Expands "{N}" placeholders; an index without an argument is kept literally.
std::string FormatComposite(std::string_view pattern, const FormatArgRef* args, int count);
}  // namespace detail

/// Format("Player for {0} is initialized", car) -> "Player for Car1 is initialized".
template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return detail::FormatComposite(pattern, nullptr, 0);
  } else {
    const detail::FormatArgRef refs[] = {detail::MakeArg(args)...};
    return detail::FormatComposite(pattern, refs, static_cast<int>(sizeof...(Args)));
  }
}

/// The text one value formats to, as "{0}" would show it.
template <class T>
std::string ToText(const T& v) {
  std::string out;
  FormatValue(out, v);
  return out;
}

}  // namespace engine
