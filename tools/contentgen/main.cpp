/*
 * contentgen: writes the generated content the game loads from the build's
 * assets/generated/ directory. Run by the build (see CMakeLists.txt); also
 * runnable by hand: contentgen --out DIR.
 *
 *   meshes/NAME.mesh        primitives, road strips and kerbs
 *   textures/NAME.png       tileable surface textures
 *   cars/MODEL/PART.mesh    car model parts, with cars/MODEL/car.json
 *   ui/NAME.png             HUD and touch-control sprites (HudSprites.h)
 *   sounds/NAME.wav         engine, tyre, impact and effect clips (SoundSynth.h)
 *   templates/TestCar.json  the drivable test car on the saloon model (CarTemplate.h)
 *   templates/NAME.json     the game's 24 cars (DrivableCars.h)
 *   templates/cars.json     their catalogue: index, template, name, class, figures
 *   templates/Trailer.json  the towable trailer (TrailerTemplate.h)
 *   people/NAME/PART.mesh, templates/Pedestrian1..6.json  the crowd's pedestrians (Pedestrians.h)
 *   templates/Character.json  the player on foot (CharacterTemplate.h)
 *   templates/Bike.json     the motorbike with its rider (BikeTemplate.h)
 *   manifest.json           every file written with its content hash (written last)
 */
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "tools/content/CarModel.h"
#include "tools/content/ContentHash.h"
#include "tools/content/HudSprites.h"
#include "tools/content/ImageFile.h"
#include "tools/content/MeshFile.h"
#include "tools/content/Primitives.h"
#include "tools/content/Road.h"
#include "tools/content/SoundSynth.h"
#include "tools/content/Textures.h"
#include "tools/content/WavFile.h"
#include "tools/contentgen/BikeTemplate.h"
#include "tools/contentgen/CarTemplate.h"
#include "tools/contentgen/CharacterTemplate.h"
#include "tools/contentgen/DrivableCars.h"
#include "tools/contentgen/TrailerTemplate.h"
#include "tools/contentgen/Pedestrians.h"

namespace fs = std::filesystem;
using namespace engine;
using namespace engine::content;

namespace {

// Sixteen lower-case digits with leading zeros, so 255 becomes "00000000000000ff". As a string the
// hash keeps all 64 bits, which JSON readers that store numbers as doubles would round.
std::string Hex(uint64_t v) { return fmt::format("{:016x}", v); }

// Collects the results of one run or one worker. Each write adds a manifest entry on success; on
// failure it prints the reason, counts it and returns, so the remaining files are still attempted.
// There is no locking: an Output belongs to one thread at a time.
struct Output {
  fs::path root;
  nlohmann::json files = nlohmann::json::array();
  int errors = 0;

  // The manifest hash is taken from the mesh data in memory, not from the bytes of the file.
  // Indices come three to a triangle.
  void Mesh(const MeshData& mesh, const std::string& relative) {
    std::string error;
    const fs::path path = root / relative;
    if (!WriteMeshFile(mesh, path.string(), error)) {
      std::fprintf(stderr, "contentgen: %s\n", error.c_str());
      ++errors;
      return;
    }
    files.push_back({{"path", relative}, {"hash", Hex(HashMesh(mesh))},
                     {"vertices", mesh.VertexCount()}, {"triangles", mesh.Indices().size() / 3}});
  }
  void Texture(const TextureData& texture, const std::string& relative) {
    std::string error;
    const fs::path path = root / relative;
    if (!WritePng(texture, path.string(), error)) {
      std::fprintf(stderr, "contentgen: %s\n", error.c_str());
      ++errors;
      return;
    }
    files.push_back({{"path", relative}, {"hash", Hex(HashTexture(texture))}});
  }
  // The clip's name decides the file name, so names have to be unique across all sound families.
  void Sound(const SoundClipData& clip) {
    std::string error;
    const std::string relative = "sounds/" + clip.name + ".wav";
    const fs::path path = root / relative;
    if (!WriteWav(clip.samples, cSampleRate, path.string(), error)) {
      std::fprintf(stderr, "contentgen: %s\n", error.c_str());
      ++errors;
      return;
    }
    ContentHasher h;
    // Hashes the samples as they are stored, after conversion to 16 bits. The cast to unsigned
    // keeps a negative sample from filling the upper half: -1 goes in as 65535. Name and loop flag
    // are not part of the hash.
    for (float s : clip.samples) h.U32(static_cast<uint16_t>(WavSample(s)));
    files.push_back({{"path", relative}, {"hash", Hex(h.Value())}, {"seconds", clip.Seconds()}, {"loop", clip.loop}});
  }
};

nlohmann::json Vec(const Vector3& v) { return {v.x, v.y, v.z}; }

// Writes one mesh per visible part and then car.json, which describes how the parts fit together.
// It runs on the main thread and on the car workers alike, so it touches nothing but its
// arguments.
void WriteCar(Output& out, const std::string& name, const CarModel& model) {
  const std::string dir = "cars/" + name;
  // Has to come before the meshes, which go into this directory. This overload throws on failure;
  // in a worker the exception is kept by the future and comes out of its get().
  fs::create_directories(out.root / dir);
  nlohmann::json parts = nlohmann::json::array();
  for (const CarPart& p : model.parts) {
    nlohmann::json j = {{"name", p.name},
                        {"role", std::string(PartRoleName(p.role))},
                        {"position", Vec(p.position)},
                        {"rotation", {p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w}},
                        {"color", {p.color.r, p.color.g, p.color.b, p.color.a}}};
    // Parts that belong to no corner have no "corner" key at all, so a reader has to test for it.
    if (p.corner != Corner::None) j["corner"] = std::string(CornerName(p.corner));
    // A part without geometry is still listed with its name, role and place, but gets no file and
    // no "mesh" key. Part names become file names and so have to differ within a car.
    if (p.mesh.VertexCount() > 0) {
      const std::string file = dir + "/" + p.name + ".mesh";
      out.Mesh(p.mesh, file);
      j["mesh"] = file;
    }
    parts.push_back(j);
  }
  const CarParams& q = model.params;
  nlohmann::json car = {
      {"name", name},
      {"params",
       {{"length", q.length}, {"width", q.width}, {"height", q.height}, {"wheelbase", q.wheelbase},
        {"track", q.track}, {"wheelRadius", q.wheelRadius}, {"tyreWidth", q.tyreWidth},
        {"groundClearance", q.groundClearance}, {"roof", std::string(RoofStyleName(q.roof))},
        {"color", {q.color.r, q.color.g, q.color.b, q.color.a}}}},
      {"wheelRadius", model.wheelRadius},
      {"tyreWidth", model.tyreWidth},
      {"wheelCentres",
       {{"FL", Vec(model.wheelCentres[0])}, {"FR", Vec(model.wheelCentres[1])}, {"RL", Vec(model.wheelCentres[2])},
        {"RR", Vec(model.wheelCentres[3])}}},
      {"hash", Hex(HashCar(model))},
      {"parts", parts}};
  const fs::path path = out.root / dir / "car.json";
  // Binary mode keeps the line ends as "\n" on every platform.
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "contentgen: %s: cannot open for writing\n", path.string().c_str());
    ++out.errors;
    return;
  }
  const std::string text = car.dump(2) + "\n";
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  // Records the model's own hash, the same value that stands inside car.json, rather than a hash
  // of the text.
  out.files.push_back({{"path", dir + "/car.json"}, {"hash", car["hash"]}});
}

}  // namespace

// Writes the families of content one after another into one Output and the manifest at the end.
// Returns 0 when all went well, 1 when a file or directory failed and 2 for wrong arguments.
int main(int argc, char** argv) {
  fs::path root = "assets/generated";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // "--out" as the last argument has no directory after it and so ends in the usage message,
    // like an unknown option.
    if (arg == "--out" && i + 1 < argc) {
      root = argv[++i];
    } else {
      std::fprintf(stderr, "usage: contentgen [--out DIR]\n");
      return 2;
    }
  }
  std::error_code ec;
  fs::create_directories(root / "meshes", ec);
  fs::create_directories(root / "textures", ec);
  fs::create_directories(root / "ui", ec);
  fs::create_directories(root / "sounds", ec);
  fs::create_directories(root / "cars", ec);
  fs::create_directories(root / "templates", ec);
  if (ec) {
    std::fprintf(stderr, "contentgen: %s: %s\n", root.string().c_str(), ec.message().c_str());
    return 1;
  }
  Output out{root};

  // The primitives measure 1 m across, so that templates can use an object's scale as its size in
  // metres, as the trailer's boxes and tyres do.
  out.Mesh(MakeBox(Vector3(1.0f)), "meshes/box.mesh");
  out.Mesh(MakePlaneGrid(10.0f, 10.0f, 10, 10), "meshes/plane.mesh");
  out.Mesh(MakeCylinder(0.5f, 1.0f), "meshes/cylinder.mesh");
  out.Mesh(MakeSphere(0.5f), "meshes/sphere.mesh");
  out.Mesh(MakeCapsule(0.5f, 2.0f), "meshes/capsule.mesh");
  // 100 m along z, centred on the origin; the kerb further down starts at the origin instead and
  // runs 20 m forward.
  const Vector3 straight[] = {{0.0f, 0.0f, -50.0f}, {0.0f, 0.0f, 50.0f}};
  out.Mesh(MakeRoadStrip(straight, RoadSettings{}, "road_straight"), "meshes/road_straight.mesh");
  RoadSettings ring;
  ring.width = 10.0f;
  ring.lanes = 1;
  const std::vector<Vector3> circle = CirclePath(Vector3(0.0f), 50.0f, 128);
  out.Mesh(MakeRoadStrip(circle, ring, "road_skidpad"), "meshes/road_skidpad.mesh");
  const Vector3 kerbLine[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 20.0f}};
  out.Mesh(MakeKerb(kerbLine, KerbSettings{}, "kerb"), "meshes/kerb.mesh");

  for (SurfaceTexture kind : cAllSurfaceTextures) {
    out.Texture(MakeSurfaceTexture(kind, 256, 1), "textures/" + std::string(SurfaceTextureName(kind)) + ".png");
  }
  out.Texture(MakeCrackedGlassTexture(256, 1), "textures/cracked_glass.png");

  for (const HudSpriteInfo& sprite : HudSpriteList()) {
    out.Texture(MakeHudSprite(sprite.name), "ui/" + std::string(sprite.name) + ".png");
  }

  {
    const auto start = std::chrono::steady_clock::now();
    // Each family on its own thread: every clip depends only on its own
    // parameters and seed, so the files do not depend on the scheduling.
    std::vector<std::future<std::vector<SoundClipData>>> families;
    // launch::async makes each family start on its own thread instead of waiting for get(). The
    // engine settings are copied into the call, so these threads do not depend on the loop
    // variable.
    families.push_back(std::async(std::launch::async, SynthSharedSounds));
    for (const EngineSoundFamily& engine : DrivableCarEngineSounds())
      families.push_back(std::async(std::launch::async, SynthEngineSet, engine));
    std::vector<SoundClipData> clips;
    // Collects in the order of launching, shared sounds first, whichever thread ends first. get()
    // waits, so all synthesis is over when the time is taken below.
    for (auto& family : families) {
      for (SoundClipData& clip : family.get()) clips.push_back(std::move(clip));
    }
    const auto synthesised = std::chrono::steady_clock::now();
    double seconds = 0.0;
    // Writing stays on this thread, because out.files and out.errors are not guarded.
    for (const SoundClipData& clip : clips) {
      out.Sound(clip);
      seconds += clip.Seconds();
    }
    const auto ms = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
    std::printf("contentgen: %zu sounds (%.1f s of audio) synthesised in %.0f ms, written in %.0f ms\n", clips.size(),
                seconds, ms(start, synthesised), ms(synthesised, std::chrono::steady_clock::now()));
  }

  CarParams saloon;
  // Default parameters describe the saloon, so the test car changes whenever the defaults of
  // CarParams do.
  const CarModel saloonModel = GenerateCar(saloon);
  WriteCar(out, "saloon", saloonModel);
  // The template gets the same directory name "saloon" and the same model as WriteCar above; the
  // two have to agree for the template to find its meshes.
  if (std::string error; !WriteCarTemplate(root, "TestCar", "saloon", saloonModel, out.files, error)) {
    std::fprintf(stderr, "contentgen: %s\n", error.c_str());
    ++out.errors;
  }
  {
    // Each catalogue car on its own thread (model, meshes, template), into its
    // own file list; the lists join in catalogue order, so the manifest does
    // not depend on the scheduling.
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::future<Output>> jobs;
    for (const DrivableCar& car : DrivableCars()) {
      // `root` and `car` are captured by reference and used after this loop has ended, so the
      // catalogue's elements have to live until the last get() below.
      jobs.push_back(std::async(std::launch::async, [&root, &car] {
        // A private Output per job: entries and errors gather here without locks. Only the
        // messages on stderr can appear in a varying order.
        Output local{root};
        const CarModel model = GenerateCar(car.body);
        WriteCar(local, car.modelDir, model);
        if (std::string error; !WriteDrivableCar(root, car.templateName, car.modelDir, model, local.files, error)) {
          std::fprintf(stderr, "contentgen: %s\n", error.c_str());
          ++local.errors;
        }
        return local;
      }));
    }
    for (auto& job : jobs) {
      // Waits for the job, then takes over its entries and adds its error count, so a failure in a
      // worker still reaches the exit code.
      Output local = job.get();
      for (auto& entry : local.files) out.files.push_back(std::move(entry));
      out.errors += local.errors;
    }
    // Runs after all the jobs are joined, so it can append straight to the shared list.
    if (std::string error; !WriteCarCatalogue(root, out.files, error)) {
      std::fprintf(stderr, "contentgen: %s\n", error.c_str());
      ++out.errors;
    }
    std::printf("contentgen: %zu cars written in %.0f ms\n", DrivableCars().size(),
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }

  // This writer and the three after it append directly to out.files, one at a time. A failure in
  // one is counted and the next still runs.
  if (std::string error; !WriteCharacterTemplate(root, out.files, error)) {
    std::fprintf(stderr, "contentgen: %s\n", error.c_str());
    ++out.errors;
  }
  if (std::string error; !WriteBikeTemplate(root, out.files, error)) {
    std::fprintf(stderr, "contentgen: %s\n", error.c_str());
    ++out.errors;
  }
  if (std::string error; !WriteTrailerTemplate(root, out.files, error)) {
    std::fprintf(stderr, "contentgen: %s\n", error.c_str());
    ++out.errors;
  }
  if (std::string error; !WritePedestrians(root, out.files, error)) {
    std::fprintf(stderr, "contentgen: %s\n", error.c_str());
    ++out.errors;
  }

  // Built only now, when the list is complete. It holds the files that were written successfully
  // and not itself, and it is written even when some failed; the exit code tells the build about
  // those.
  nlohmann::json manifest = {{"version", 1}, {"files", out.files}};
  const fs::path path = root / "manifest.json";
  FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "contentgen: %s: cannot open for writing\n", path.string().c_str());
    return 1;
  }
  const std::string text = manifest.dump(2) + "\n";
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  std::printf("contentgen: %zu files in %s%s\n", out.files.size(), root.string().c_str(),
              out.errors ? " (with errors)" : "");
  return out.errors ? 1 : 0;
}
