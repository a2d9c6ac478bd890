#pragma once
/*
 * The run report (`rovan --report FILE`): a JSON summary written at exit of
 * where the run's CPU time went and what it held, for measuring a scene from
 * the command line and for long soak runs.
 *
 * Per frame it adds the runtime's frame profile to fixed-size histograms
 * (1 % wide bins), so percentiles cost no allocation however long the run;
 * the resident set size is sampled every `cRssPeriod` seconds of game time
 * and after every scene load into preallocated tables. Counts of game objects
 * (cars, bodies, renderers, ...) come from counters the executable registers,
 * sampled with the resident set size; the report keeps each one's largest
 * value and its value at exit.
 */
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Runtime;

class RunReport {
 public:
  using Counter = std::function<double(Runtime&)>;
  static constexpr float cRssPeriod = 10.0f;  ///< Game seconds between samples.

  /// Adds a named count to every report of this process ("cars", "bodies").
  static void AddCounter(std::string name, Counter counter);
  using Digest = std::function<uint64_t(Runtime&)>;
  /// Adds a named 64-bit digest taken at exit, written as 16 hex digits ("physicsStateHash").
  static void AddDigest(std::string name, Digest digest);

  RunReport();

  /// Call once the first scene is loaded.
  void Begin(Runtime& runtime, float sceneLoadMs);
  /// Call after each frame; allocates nothing.
  void Frame(Runtime& runtime);
  /// Writes the report; false (after logging why) when the file cannot be written.
  bool Write(const std::filesystem::path& file, Runtime& runtime);

  /// Resident set size now, MiB (0 where it cannot be read).
  static double CurrentRssMiB();
  /// Largest resident set size of the process so far, MiB.
  static double PeakRssMiB();

  /// Log-spaced histogram of milliseconds: bin i holds [cLow·1.01^i, cLow·1.01^(i+1)).
  class Histogram {
   public:
    void Add(float ms);
    uint64_t Count() const { return mCount; }
    /// The value below which the fraction `q` of samples lies (its bin's centre, never above
    /// the worst sample; 0 for the bin below 1 µs and when empty).
    double Quantile(double q) const;
    double Worst() const { return mWorst; }
    double Mean() const { return mCount ? mSum / static_cast<double>(mCount) : 0.0; }

   private:
    static constexpr double cLow = 0.001;  // 1 µs; smaller values share bin 0
    static constexpr int cBins = 1700;     // up to about 22 s
    std::array<uint32_t, cBins> mBins{};
    uint64_t mCount = 0;
    double mSum = 0, mWorst = 0;
  };

 private:
  struct Sample {
    float time;    ///< Game seconds.
    float rssMiB;
  };
  struct CounterState {
    double max = 0, last = 0;
  };
  static constexpr size_t cMaxSamples = 8192;  // 22 h of game time at one per 10 s
  static constexpr size_t cMaxLoads = 4096;

  void SampleCounters(Runtime& runtime);

  Histogram mTotal, mFixed, mFixedStep, mUpdate, mRender, mAudio;
  std::vector<Sample> mRss;
  std::vector<Sample> mRssAfterLoad;
  std::vector<CounterState> mCounters;
  std::vector<float> mSceneLoadMs;
  uint64_t mFrames = 0, mFixedSteps = 0;
  float mNextSample = 0;
};

}  // namespace engine
