/*
 * Runs ResolveDataDirectory against a scratch tree, with the environment replaced for each case.
 * The expected order is the explicit override, an absolute XDG_DATA_HOME, then HOME, and finally a
 * folder under TMPDIR together with one logged error. The cases share the scratch tree, so it is
 * set up before the loop and removed at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/DataDirectory.h"
#include "engine/core/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

/// Sets XDG_DATA_HOME, HOME and TMPDIR for one case and puts the real values back afterwards.
class ScopedEnv {
 public:
  // A nullopt value unsets the variable, which differs from setting it to an empty string. The old
  // value is copied first because setenv may invalidate the pointer from getenv.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : mName(name) {
    if (const char* old = std::getenv(name)) mOld = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (mOld) {
      ::setenv(mName, mOld->c_str(), 1);
    } else {
      ::unsetenv(mName);
    }
  }

 private:
  // Borrowed, not copied: the name must outlive this object, as the string literals used here do.
  const char* mName;
  // Stays nullopt when the variable was not set, so the destructor unsets it again.
  std::optional<std::string> mOld;
};

}  // namespace

TEST(DataDirectory, ResolvesInOrderAndFallsBackToTemp) {
  // The process id keeps parallel runs apart. This is computed before TMPDIR is overridden, so
  // root lies in the real temporary directory.
  const fs::path root = fs::temp_directory_path() / Format("rovan-datadir-test-{0}", static_cast<int>(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "tmp");
  // No directory can be created below a regular file, which forces the "cannot create" case.
  std::ofstream(root / "plainfile") << "x";
  const std::string r = root.string();

  struct Case {
    const char* name;
    // The word override is special only in certain positions in C++, so it is legal as a field
    // name.
    std::optional<fs::path> override;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    fs::path expected;
    bool expectError;
  };
  const Case cases[] = {
      {"override wins", root / "given", r + "/xdg", r + "/home", root / "given", false},
      {"XDG_DATA_HOME", std::nullopt, r + "/xdg", r + "/home", root / "xdg" / "rovan", false},
      {"relative XDG_DATA_HOME is ignored", std::nullopt, "relative/xdg", r + "/home",
       root / "home" / ".local" / "share" / "rovan", false},
      {"empty XDG_DATA_HOME is ignored", std::nullopt, "", r + "/home", root / "home" / ".local" / "share" / "rovan",
       false},
      {"HOME", std::nullopt, std::nullopt, r + "/home", root / "home" / ".local" / "share" / "rovan", false},
      {"no usable base", std::nullopt, std::nullopt, std::nullopt, root / "tmp" / "rovan", true},
      {"cannot create", root / "plainfile" / "sub", std::nullopt, r + "/home", root / "tmp" / "rovan", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The three guards end with each iteration, so no case sees the environment of the one before.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    ScopedEnv tmp("TMPDIR", r + "/tmp");
    LogCapture capture;
    const fs::path got = ResolveDataDirectory(c.override);
    EXPECT_EQ(got, c.expected);
    EXPECT_TRUE(fs::is_directory(got));
    EXPECT_EQ(capture.Count(LogLevel::Error), c.expectError ? 1 : 0);
    if (c.expectError) {
      // The error has to name the directory that was used instead.
      EXPECT_EQ(capture.Count(LogLevel::Error, c.expected.string()), 1);
    }
  }

  // A relative override is made absolute so later changes of directory do not move it.
  const fs::path cwd = fs::current_path();
  fs::current_path(root);
  EXPECT_EQ(ResolveDataDirectory(fs::path("rel")), root / "rel");
  // Leave root before deleting it, as it is the current directory of the process.
  fs::current_path(cwd);
  fs::remove_all(root);
}
