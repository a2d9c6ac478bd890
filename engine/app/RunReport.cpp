/*
 * Gathers CPU times, memory sizes and registered counts over a run and turns them into one JSON
 * object. Counters and digests sit in process-wide lists, while the histograms and sample tables
 * belong to one report. Begin must come first because it sizes the per-report counter table and
 * sets the time of the next sample. Frame then feeds the histograms and samples when due, and
 * Write takes a last counter sample before it summarises everything.
 */
#include "engine/app/RunReport.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

using Json = nlohmann::json;

namespace {
struct NamedCounter {
  std::string name;
  RunReport::Counter counter;
};
// The list is built on the first call, so a counter can be registered even from another source
// file's static initialiser.
std::vector<NamedCounter>& Counters() {
  static std::vector<NamedCounter> counters;
  return counters;
}
}  // namespace

namespace {
struct NamedDigest {
  std::string name;
  RunReport::Digest digest;
};
std::vector<NamedDigest>& Digests() {
  static std::vector<NamedDigest> digests;
  return digests;
}
}  // namespace

void RunReport::AddDigest(std::string name, Digest digest) {
  Digests().push_back({std::move(name), std::move(digest)});
}

void RunReport::AddCounter(std::string name, Counter counter) {
  Counters().push_back({std::move(name), std::move(counter)});
}

void RunReport::Histogram::Add(float ms) {
  // Negative, infinite and NaN times count as 0, which keeps the logarithm and the sum finite.
  const double v = std::isfinite(ms) && ms > 0 ? ms : 0.0;
  // The bin is the number of 1 % steps above cLow: 1 ms gives ln(1000) / ln(1.01) = 694.2, so bin
  // 694.
  int bin = v <= cLow ? 0 : static_cast<int>(std::log(v / cLow) / std::log(1.01));
  // Longer times share the last bin, yet the sum and the worst value still take them exactly.
  if (bin >= cBins) bin = cBins - 1;
  ++mBins[static_cast<size_t>(bin)];
  ++mCount;
  mSum += v;
  if (v > mWorst) mWorst = v;
}

// Walks up the bins until they hold the wanted rank: 250 samples at q = 0.99 give ceil(247.5), the
// 248th smallest. The answer is therefore a bin centre, not a recorded sample.
double RunReport::Histogram::Quantile(double q) const {
  if (mCount == 0) return 0.0;
  const uint64_t rank = static_cast<uint64_t>(std::ceil(q * static_cast<double>(mCount)));
  uint64_t seen = 0;
  for (int i = 0; i < cBins; ++i) {
    seen += mBins[static_cast<size_t>(i)];
    // A rank of at least 1 makes q = 0 stop at the first filled bin instead of at an empty bin 0.
    if (seen >= std::max<uint64_t>(rank, 1)) {
      if (i == 0) return 0.0;  // below 1 µs
      // With only 1 ms samples the centre of bin 694 is about 1.003 ms, and the minimum brings it
      // back to 1 ms.
      return std::min(cLow * std::pow(1.01, i + 0.5), mWorst);
    }
  }
  return mWorst;
}

double RunReport::CurrentRssMiB() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0.0;
  const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  if (n != 2) return 0.0;
  // The second field of statm counts pages, so 25600 pages of 4096 bytes give 100 MiB.
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double RunReport::PeakRssMiB() {
  rusage usage{};
  const double current = CurrentRssMiB();
  if (getrusage(RUSAGE_SELF, &usage) != 0) return current;
  // The two figures come from different kernel counters (and under a user-mode
  // emulator from different layers), so the peak can read a little below the
  // resident size sampled after it; a peak is never less than what is resident.
  return std::max(current, static_cast<double>(usage.ru_maxrss) / 1024.0);  // Linux reports KiB
}

// Reserving the full capacity here lets Frame append up to its limits without reallocating.
RunReport::RunReport() {
  mRss.reserve(cMaxSamples);
  mRssAfterLoad.reserve(cMaxLoads);
  mSceneLoadMs.reserve(cMaxLoads);
}

void RunReport::Begin(Runtime& runtime, float sceneLoadMs) {
  // The table gets one entry per counter registered by now; a counter added later stays out of
  // this report, because the loops stop at the shorter list.
  mCounters.assign(Counters().size(), CounterState{});
  mSceneLoadMs.push_back(sceneLoadMs);
  mRssAfterLoad.push_back({runtime.GetTime().TimeF(), static_cast<float>(CurrentRssMiB())});
  SampleCounters(runtime);
  mNextSample = runtime.GetTime().TimeF() + cRssPeriod;
}

void RunReport::SampleCounters(Runtime& runtime) {
  const auto& counters = Counters();
  for (size_t i = 0; i < counters.size() && i < mCounters.size(); ++i) {
    const double v = counters[i].counter(runtime);
    mCounters[i].last = v;
    if (v > mCounters[i].max) mCounters[i].max = v;
  }
}

void RunReport::Frame(Runtime& runtime) {
  const FrameProfile& p = runtime.LastFrameProfile();
  ++mFrames;
  mFixedSteps += static_cast<uint64_t>(p.fixedSteps);
  mTotal.Add(p.totalMs);
  mFixed.Add(p.fixedMs);
  // Frames that ran no fixed step are left out, since their zeros would pull the step's median
  // down.
  if (p.fixedSteps > 0) mFixedStep.Add(p.worstFixedStepMs);
  mUpdate.Add(p.updateMs);
  mRender.Add(p.renderMs);
  mAudio.Add(p.audioMs);
  const float now = runtime.GetTime().TimeF();
  // Both tables grow together under one limit, so the same index in each means the same load.
  if (p.sceneLoadMs > 0 && mSceneLoadMs.size() < cMaxLoads) {
    mSceneLoadMs.push_back(p.sceneLoadMs);
    mRssAfterLoad.push_back({now, static_cast<float>(CurrentRssMiB())});
  }
  if (now >= mNextSample) {
    if (mRss.size() < cMaxSamples) mRss.push_back({now, static_cast<float>(CurrentRssMiB())});
    SampleCounters(runtime);
    // The next sample is timed from this frame, not from the missed due time, so one long frame
    // yields a single sample. A sample due at 10 s and taken at 10.02 s puts the next at 20.02 s.
    mNextSample = now + cRssPeriod;
  }
}

bool RunReport::Write(const std::filesystem::path& file, Runtime& runtime) {
  // Refreshes each counter's last value, which the report gives as its value at exit.
  SampleCounters(runtime);
  const auto summary = [](const Histogram& h) {
    Json j;
    j["median"] = h.Quantile(0.5);
    j["p99"] = h.Quantile(0.99);
    j["worst"] = h.Worst();
    j["mean"] = h.Mean();
    return j;
  };
  Json out;
  out["scene"] = runtime.ActiveScene().Name();
  out["frames"] = mFrames;
  out["fixedSteps"] = mFixedSteps;
  out["gameSeconds"] = runtime.GetTime().TimeF();
  Json& cpu = out["frameCpuMs"];
  cpu["total"] = summary(mTotal);
  cpu["fixedSteps"] = summary(mFixed);
  cpu["update"] = summary(mUpdate);
  cpu["renderWalk"] = summary(mRender);
  cpu["audio"] = summary(mAudio);
  out["fixedStepCpuMs"] = summary(mFixedStep);  // the slowest step of each frame that ran any
  Json loads = Json::array();
  for (float ms : mSceneLoadMs) loads.push_back(ms);
  out["sceneLoadMs"] = std::move(loads);
  out["peakRssMiB"] = PeakRssMiB();
  out["rssMiB"] = CurrentRssMiB();
  Json samples = Json::array();
  for (const Sample& s : mRss) samples.push_back({s.time, s.rssMiB});
  out["rssSamples"] = std::move(samples);  // [game seconds, MiB]
  Json afterLoads = Json::array();
  for (const Sample& s : mRssAfterLoad) afterLoads.push_back({s.time, s.rssMiB});
  out["rssAfterSceneLoads"] = std::move(afterLoads);
  Json counts = Json::object();
  const auto& counters = Counters();
  for (size_t i = 0; i < counters.size() && i < mCounters.size(); ++i)
    counts[counters[i].name] = {{"max", mCounters[i].max}, {"atExit", mCounters[i].last}};
  out["counts"] = std::move(counts);
  // Digests are computed only now and land at the top level, where a name equal to an earlier key
  // replaces that entry. As text they keep all 64 bits, which readers that hold JSON numbers as
  // doubles would round.
  for (const NamedDigest& d : Digests()) out[d.name] = fmt::format("{:016x}", d.digest(runtime));
  out["errorLines"] = Log::ErrorCount();  // the whole process, start-up included

  std::ofstream stream(file, std::ios::trunc);
  stream << out.dump(2) << '\n';
  // Closing flushes the buffer, so the test after it catches a failed open, a failed write and a
  // failed flush alike.
  stream.close();
  if (!stream) {
    Log::Error("Could not write the run report {0}", file.string());
    return false;
  }
  Log::Info("Run report written to {0}", file.string());
  return true;
}

}  // namespace engine
