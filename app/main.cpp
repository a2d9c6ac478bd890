// The `rovan` executable: command line, type registration, then the application loop.
#include <cstdio>
#include <string>
#include <vector>

#include "app/DemoComponents.h"
#include "engine/app/Application.h"
#include "engine/app/CommandLine.h"
#include "engine/render/components/RenderRegistration.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  engine::AppOptions options;
  std::string error;
  if (!engine::ParseCommandLine(args, options, error)) {
    std::fprintf(stderr, "rovan: %s\n%s\n", error.c_str(), engine::UsageText());
    return 2;
  }
  if (options.help) {
    std::printf("%s\n", engine::UsageText());
    return 0;
  }
  engine::RegisterRenderTypes();
  rovan_demo::RegisterDemoTypes();
  return engine::Application::Run(options);
}
