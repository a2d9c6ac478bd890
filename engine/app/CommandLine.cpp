/*
 * Turns the argument list into AppOptions and stops at the first argument it cannot accept,
 * leaving a message for the caller to print. ParseCommandLine walks the list once; a flag that
 * takes a value fetches it through a local helper, and numbers go through ParseNumber. Rules that
 * involve two flags are tested after the walk, so the order of flags on the command line does not
 * matter. When parsing fails, options accepted earlier stay written in the output, so its contents
 * count only after a true result.
 */
#include "engine/app/CommandLine.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cmath>

namespace engine {

namespace {
// The whole string must be the number: from_chars stops at the first character it cannot use, so
// "12x" leaves ptr short of the end and fails. Empty text, a leading space or "+", and a value too
// large for T fail as well.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}
}  // namespace

const char* UsageText() {
  return "usage: rovan [--scene NAME] [--headless] [--frames N | --seconds S] [--data-dir DIR]\n"
         "             [--seed N] [--log-level info|error] [--screenshot FILE] [--mobile]\n"
         "             [--input FILE] [--record FILE] [--telemetry FILE] [--telemetry-car NAME]\n"
         "             [--report FILE] [--debug-physics] [--size WxH] [--audio-out FILE]\n"
         "             [--pref KEY=INT] [--replay FILE [--replay-camera chase|trackside|orbit]]";
}

bool ParseCommandLine(const std::vector<std::string>& args, AppOptions& out, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advancing i here makes the loop's own ++i land on the next flag. The following argument is
    // taken whatever it looks like, so "--scene --headless" selects a scene called "--headless".
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      out.headless = true;
    } else if (a == "--mobile") {
      out.mobile = true;
    } else if (a == "--debug-physics") {
      out.debugPhysics = true;
    } else if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--scene") {
      if (!value(out.scene)) return false;
      if (out.scene.empty()) {
        error = "--scene needs a scene name";
        return false;
      }
    } else if (a == "--frames") {
      int n = 0;
      if (!value(v)) return false;
      // Zero is accepted and stored, which differs from leaving the optional unset.
      if (!ParseNumber(v, n) || n < 0) {
        error = "--frames expects a whole number >= 0, got \"" + v + "\"";
        return false;
      }
      out.frames = n;
    } else if (a == "--seconds") {
      float s = 0;
      if (!value(v)) return false;
      // from_chars reads "inf" and "nan" as floats, and nan < 0 is false, so the sign test alone
      // would let both through.
      if (!ParseNumber(v, s) || !std::isfinite(s) || s < 0) {
        error = "--seconds expects a number >= 0, got \"" + v + "\"";
        return false;
      }
      out.seconds = s;
    } else if (a == "--audio-out") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--audio-out needs a file name";
        return false;
      }
      out.audioOut = v;
    } else if (a == "--pref") {
      if (!value(v)) return false;
      // Splits at the first '=': "a=b=3" gives key "a" and number text "b=3", which strtoll cannot
      // finish, so it is rejected. Text too long for a long long is clamped by strtoll and then
      // fails the int range test. Repeated flags add further pairs in the order given.
      const size_t eq = v.find('=');
      long long n = 0;
      const std::string key = eq == std::string::npos ? std::string() : v.substr(0, eq);
      const std::string num = eq == std::string::npos ? std::string() : v.substr(eq + 1);
      char* end = nullptr;
      if (!num.empty()) n = std::strtoll(num.c_str(), &end, 10);
      if (key.empty() || num.empty() || !end || *end != '\0' || n < INT32_MIN || n > INT32_MAX) {
        error = "--pref expects KEY=INTEGER, got \"" + v + "\"";
        return false;
      }
      out.prefs.emplace_back(key, static_cast<int>(n));
    } else if (a == "--report") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--report needs a file name";
        return false;
      }
      out.report = v;
    } else if (a == "--data-dir") {
      if (!value(v)) return false;
      out.dataDir = std::filesystem::path(v);
    } else if (a == "--seed") {
      uint32_t s = 0;
      if (!value(v)) return false;
      // Parsing into an unsigned type accepts no minus sign, so "-1" fails instead of wrapping to
      // 4294967295.
      if (!ParseNumber(v, s)) {
        error = "--seed expects a whole number 0..4294967295, got \"" + v + "\"";
        return false;
      }
      out.seed = s;
    } else if (a == "--log-level") {
      if (!value(v)) return false;
      if (v == "info") {
        out.logLevel = LogLevel::Info;
      } else if (v == "error") {
        out.logLevel = LogLevel::Error;
      } else if (v == "debug") {
        out.logLevel = LogLevel::Debug;
      } else {
        error = "--log-level expects info or error, got \"" + v + "\"";
        return false;
      }
    } else if (a == "--replay-camera") {
      if (!value(v)) return false;
      if (v != "chase" && v != "trackside" && v != "orbit") {
        error = "--replay-camera expects chase, trackside or orbit, got \"" + v + "\"";
        return false;
      }
      out.replayCamera = v;
    } else if (a == "--size") {
      if (!value(v)) return false;
      // "1280x720" splits at index 4 into 1280 and 720. A second 'x' stays in the height text and
      // makes ParseNumber fail.
      const size_t x = v.find('x');
      int w = 0, h = 0;
      // 64 .. 8192 per side: a surface the GL driver can always allocate.
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) || w < 64 ||
          h < 64 || w > 8192 || h > 8192) {
        error = "--size expects WIDTHxHEIGHT in pixels, each 64..8192, got \"" + v + "\"";
        return false;
      }
      out.width = w;
      out.height = h;
    } else if (a == "--screenshot") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--screenshot needs a file name";
        return false;
      }
      out.screenshot = v;
    } else if (a == "--telemetry-car") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--telemetry-car needs a vehicle's object name";
        return false;
      }
      out.telemetryCar = v;
    } else if (a == "--input" || a == "--record" || a == "--telemetry" || a == "--replay") {
      // Four flags share these checks; the chained conditional then selects the path to assign,
      // with --telemetry as the remaining case.
      if (!value(v)) return false;
      if (v.empty()) {
        error = a + " needs a file name";
        return false;
      }
      (a == "--input" ? out.input : a == "--record" ? out.record : a == "--replay" ? out.replay : out.telemetry) = v;
    } else {
      error = "unknown argument \"" + a + "\"";
      return false;
    }
  }
  if (!out.replayCamera.empty() && out.replay.empty()) {
    error = "--replay-camera needs --replay FILE";
    return false;
  }
  if (!out.replay.empty() && !out.input.empty()) {
    error = "--replay plays its own input; it cannot be given with --input";
    return false;
  }
  if (!out.telemetryCar.empty() && out.telemetry.empty()) {
    error = "--telemetry-car needs --telemetry FILE";
    return false;
  }
  // Tests whether both were given, not their values, so "--frames 0 --seconds 0" is still a
  // conflict.
  if (out.frames && out.seconds) {
    error = "--frames and --seconds cannot be combined";
    return false;
  }
  return true;
}

}  // namespace engine
