#pragma once
// The game's counts in the run report (--report): cars, bodies, renderers, ...
namespace rovan_app {
void RegisterReportCounters();
}
