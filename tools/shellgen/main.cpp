/*
 * shellgen: writes the game shell's scenes into the build's assets/generated/
 * (run by the build after contentgen):
 *
 *   scenes/menu.json            the menu ("menu"): a showroom with the car
 *                               picker, the car card, play, settings
 *   templates/LevelShell.json   what every level carries: the pause and end
 *                               panel with the ad gate, the slow-motion
 *                               buttons and the advertising service
 *   shell/meshes/*.mesh, shell/materials/*.json   the showroom's stand
 *
 * The cars are those of the car catalogue (tools/content/CarCatalogue.h);
 * the city places the same list under its GMYeni.
 *
 * Usage: shellgen --out DIR (DIR is assets/generated).
 */
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/effects/EngineSoundBridge.h"
#include "tools/content/CarCatalogue.h"
#include "tools/content/MeshBuilder.h"
#include "tools/content/MeshFile.h"
#include "tools/content/Primitives.h"
#include "tools/content/SceneWriter.h"

namespace fs = std::filesystem;
using nlohmann::json;
using engine::content::Ref;
using engine::content::Vec;

namespace {

// Shared by the whole generator: MenuScene writes the showroom's meshes and materials through it,
// and main writes the two JSON documents and turns its error count into the exit code. main sets
// the root before the first write, so nothing may write through it earlier, such as a static
// initialiser.
engine::content::SceneWriter gScene{"assets/generated", "shell", "shellgen"};
// One counter serves both documents. main builds LevelShell before MenuScene, so a NewId() added
// to the shell shifts the menu's ids too. That is harmless as long as ids are passed around as
// variables and not written as literals.
int gNextId = 20000;

// Increments first, so the first id is 20001 and 0 is not handed out. LabelC relies on that: it
// takes 0 to mean "no id".
int NewId() { return ++gNextId; }

json V2(float x, float y) { return json::array({x, y}); }

// --- UI pieces (layout units of a 1920 x 1080 reference screen) ---------------

const char* cBackdrop = "#020308E6";
// Colours are eight hex digits with the opacity in the last pair: E0 is 224 of 255, about 88 %,
// while cCardSolid has the same colour at FF.
const char* cCard = "#070C18E0";
const char* cCardSolid = "#070C18FF";
const char* cAmber = "#F29E14FF";
const char* cDark = "#0B0F1AFF";
const char* cWhite = "#FFFFFFFF";
const char* cSoft = "#C7D6F2FF";
const char* cDim = "#8C99B3FF";
const char* cButton = "#16213AFF";

/// An object with a layout rectangle; pivot in the centre unless given.
json Rect(const std::string& name, json anchorMin, json anchorMax, json position, json size, json pivot = V2(0.5f, 0.5f)) {
  // The LayoutRect goes in as components[0] and whatever Add appends follows in call order. That
  // order matters to callers that later reach a component by position. Positions and sizes are
  // two-element arrays here; AnchoredPosition gets its third value, 0, on the way out.
  return {{"name", name},
          {"components",
           json::array({{{"type", "LayoutRect"},
                         {"fields",
                          {{"AnchorMin", anchorMin}, {"AnchorMax", anchorMax}, {"Pivot", pivot},
                           {"AnchoredPosition", json::array({position[0], position[1], 0})},
                           {"SizeDelta", size}}}}})}};
}
json At(float x, float y) { return V2(x, y); }
// Passed as both anchors it makes a position an offset from the parent's centre. Positive y is up,
// which is why things hung from a top anchor (y = 1) have negative offsets.
const json cCentre = V2(0.5f, 0.5f);

// Modifies o in place and returns it. The "components" array already exists in what Rect and
// Canvas build, so this only appends.
json& Add(json& o, json component) {
  o["components"].push_back(std::move(component));
  return o;
}
// Stores its own copy of the child and returns a reference to that copy, so edits to the caller's
// original afterwards have no effect. The reference points into the parent's array, and a further
// Child on the same parent may reallocate it: finish with one child before adding its sibling. A
// missing "children" key is created by the first push_back.
json& Child(json& parent, json child) {
  parent["children"].push_back(std::move(child));
  return parent["children"].back();
}

// Texture and RaycastTarget are written only when the caller asks for something other than the
// plain case, leaving the component's own default otherwise. Decoration such as bands, plates and
// the slider fill passes raycast = false.
json Image(const char* colour, const std::string& texture = "", bool raycast = true) {
  json f = {{"Color", colour}};
  if (!texture.empty()) f["Texture"] = texture;
  if (!raycast) f["RaycastTarget"] = false;
  return {{"type", "Image"}, {"fields", f}};
}
// The id goes on the Label component, not on the object that carries it, so a Ref to it names the
// component whose text is to be changed.
json LabelC(const std::string& text, float size, const char* colour, const char* align = "Center", int id = 0) {
  json c = {{"type", "Label"},
            {"fields", {{"Text", text}, {"FontSize", size}, {"Color", colour}, {"Alignment", align},
                        {"VerticalAlignment", "Middle"}}}};
  if (id) c["id"] = id;
  return c;
}

/// A label filling its own rectangle.
json Text(const std::string& name, json aMin, json aMax, json pos, json size, const std::string& text, float fontSize,
          const char* colour, const char* align = "Center", int labelId = 0) {
  json o = Rect(name, aMin, aMax, pos, size);
  // labelId names the label, so a caller that needs the object itself sets o["id"] afterwards, as
  // MenuScene does for the help line.
  Add(o, LabelC(text, fontSize, colour, align, labelId));
  return o;
}

/// A button: rounded image, caption; `calls` go to its OnClick. `id` names the object.
json ButtonObj(const std::string& name, json aMin, json aMax, json pos, json size, const std::string& caption,
               float fontSize, json calls, int id, const char* colour = cButton, const char* textColour = cWhite,
               int captionId = 0) {
  json o = Rect(name, aMin, aMax, pos, size);
  // Two different ids: `id` names the button object, for showing, hiding or wiring it, and
  // captionId names the label inside it, for changing its text.
  o["id"] = id;
  // Keep the image directly after the LayoutRect: ReplayViewObj addresses it as components[1].
  Add(o, Image(colour, "generated/ui/button_rounded.png"));
  // `calls` may be an empty array. Such buttons are wired from elsewhere, by a component that
  // holds a Ref to them (the test track button, Calibrate) or one added to the button itself
  // (Quality, Max FPS).
  Add(o, {{"type", "Button"}, {"fields", {{"OnClick", calls}}}});
  // Anchors from (0,0) to (1,1) with zero size stretch the caption over the whole button, so it
  // follows any button size without numbers of its own.
  Child(o, Text("Caption", V2(0, 0), V2(1, 1), V2(0, 0), V2(0, 0), caption, fontSize, textColour, "Center", captionId));
  return o;
}
// The target may be an object id (picker, level) or a component id (the menu's input, the replay's
// view). The method is a plain string the compiler cannot check, so its spelling has to match the
// receiving component exactly, odd names included. Calls that carry an argument are written out by
// hand where they are needed.
json Call(int target, const std::string& method) { return {{"Target", Ref(target)}, {"Method", method}}; }

json Canvas(const std::string& name, int sortOrder = 0) {
  // Sizes in this file are units of the 1920 x 1080 reference, and a match of 0.5 weighs width and
  // height equally when the screen has another shape. "children" is created here, so a canvas has
  // the key even while it is empty.
  return {{"name", name},
          {"components",
           {{{"type", "Canvas"}, {"fields", {{"SortOrder", sortOrder}}}},
            {{"type", "CanvasScaler"},
             {"fields", {{"ScaleMode", "ScaleWithScreenSize"}, {"ReferenceResolution", {1920.0, 1080.0}},
                         {"MatchWidthOrHeight", 0.5}}}}}},
          {"children", json::array()}};
}

/// A drop-down with its caption; `calls` go to OnValueChanged.
json DropdownObj(const std::string& name, json pos, std::vector<std::string> options, int id, json calls = json::array()) {
  json o = Rect(name, cCentre, cCentre, pos, V2(380, 64));
  o["id"] = id;
  // The caption's id stays private to this drop-down: the component is given a Ref to the label
  // that is built a few lines below, which is why the id must be drawn first.
  const int caption = NewId();
  Add(o, Image(cButton, "generated/ui/button_rounded.png"));
  Add(o, {{"type", "Dropdown"},
          {"fields", {{"Options", options}, {"Value", 0}, {"CaptionText", Ref(caption)}, {"ItemHeight", 56},
                      {"OnValueChanged", calls}}}});
  // The starting caption is option 0, in step with the Value of 0 above, and an empty option list
  // gives an empty caption instead of reading options[0]. The -30 narrows the stretched label from
  // 380 to 350 units.
  Child(o, Text("Caption", V2(0, 0), V2(1, 1), V2(0, 0), V2(-30, 0), options.empty() ? "" : options[0], 32, cWhite,
                "Center", caption));
  Child(o, Text("Chevron", V2(1, 0.5f), V2(1, 0.5f), V2(-28, 0), V2(40, 40), "v", 28, cDim));
  return o;
}

// The label spans x -450 to -50 from the card's centre, and the controls beside it (centre 190,
// width 380) span 0 to 380, which leaves a gap of 50. The row's control is added separately, so
// both have to be given the same y.
json RowLabel(const std::string& text, float y) {
  return Text("Label " + text, cCentre, cCentre, V2(-250, y), V2(400, 60), text, 36, cSoft, "Left");
}

// --- Cars ---------------------------------------------------------------------

using CarEntry = engine::content::CatalogueCar;

/// The cars as inactive children (the picker or GMYeni activates one); `player` tags them "Player".
json CarChildren(const std::vector<CarEntry>& cars, bool player, float yaw) {
  // The children keep the catalogue's order. MenuScene fills CarInfo's Names and Figures from the
  // same list in the same order, so one index means the same car in all three; filtering or
  // sorting here alone would pair cars with the wrong text.
  json children = json::array();
  for (size_t i = 0; i < cars.size(); ++i) {
    json o = {{"name", "Car" + std::to_string(i) + " " + cars[i].name},
              {"template", cars[i].templatePath},
              {"active", false},
              {"position", Vec(0, 0.05f, 0)},
              {"rotation", Vec(0, yaw, 0)}};
    if (player) o["tag"] = "Player";
    children.push_back(o);
  }
  return children;
}

// --- The level shell ------------------------------------------------------------

/// A slider with its fill and handle (the menu's steering slider and the replay's time bar).
json SliderObj(const std::string& name, json aMin, json aMax, json pos, json size, float min, float max, float value,
               int sliderId, json calls = json::array()) {
  json slider = Rect(name, aMin, aMax, pos, size);
  slider["components"].push_back(Image("#E6E9EECC", "generated/ui/bar_frame.png"));
  // These ids go on the LayoutRect components of the fill and the handle, not on their objects,
  // because those rectangles are what the Slider refers to.
  const int fillRect = NewId(), handleRect = NewId();
  json fields = {{"MinValue", min}, {"MaxValue", max}, {"Value", value}, {"FillRect", Ref(fillRect)},
                 {"HandleRect", Ref(handleRect)}};
  // Without calls the key is left out altogether. The steering slider is built that way and is
  // reached through MobileSettingsPanel's reference instead.
  if (!calls.empty()) fields["OnValueChanged"] = calls;
  // The Slider must stay the last component: MenuScene sets WholeNumbers through
  // components.back().
  slider["components"].push_back({{"type", "Slider"}, {"id", sliderId}, {"fields", fields}});
  // The authored fill ends at half the bar whatever `value` is; it is not computed from the range.
  // For the steering slider, 100 in 25..200 would be (100 - 25) / 175, about 43 %.
  json fill = {{"name", "Fill"},
               {"components",
                {{{"type", "LayoutRect"}, {"id", fillRect},
                  {"fields", {{"AnchorMin", {0, 0}}, {"AnchorMax", {0.5, 1}}, {"SizeDelta", {0, 0}}}}},
                 Image("#F29E14E6", "generated/ui/bar_fill.png", false)}}};
  // The handle is stretched vertically, so its 44 is added to the bar's height: on a 40 unit bar
  // it stands 84 high and 56 wide.
  json handle = {{"name", "Handle"},
                 {"components",
                  {{{"type", "LayoutRect"}, {"id", handleRect},
                    {"fields", {{"AnchorMin", {0.5, 0}}, {"AnchorMax", {0.5, 1}}, {"SizeDelta", {56, 44}}}}},
                   Image("#F2F4F7FF", "generated/ui/button_round.png")}}};
  slider["children"] = json::array({fill, handle});
  return slider;
}

/// The replay view (inactive until the pause panel opens it): the method
/// label at the top left, and along the bottom the time bar with its
/// read-out, then rewind, play/pause, the four speeds, the camera choice and
/// Back. No backdrop: the replay fills the screen and drags off the bar turn
/// the orbit camera. `view` is the ReplayView component's id; `hidden` an
/// object the view hides while open (the slow-motion buttons); Back goes to
/// the pause panel's object `pausePanel`.
json ReplayViewObj(int view, int hidden, int pausePanel) {
  // All ids are drawn before anything is built, because the buttons call the view component and
  // the view component refers back to the buttons' labels and images.
  const int root = NewId(), method = NewId(), time = NewId(), bar = NewId(), play = NewId(), camera = NewId();
  json v = Rect("ReplayView", V2(0, 0), V2(1, 1), V2(0, 0), V2(0, 0));
  v["id"] = root;
  // Only this inner object starts inactive. The outer "Replay" object, which carries the
  // ReplayView component, is left active and holds a Ref to this one.
  v["active"] = false;
  // With the pivot in the centre, 370 minus half of 680 puts the plate's left edge 30 units from
  // the screen edge. Its top edge is 22 units down.
  json& plate = Child(v, Rect("MethodPlate", V2(0, 1), V2(0, 1), V2(370, -60), V2(680, 76)));
  Add(plate, Image(cCard, "generated/ui/button_rounded.png", false));
  Child(plate, Text("Method", V2(0, 0), V2(1, 1), V2(0, 0), V2(-20, 0), "Replay", 36, cAmber, "Center", method));
  // Stretched over the full width and 260 high with its centre at 130, so it rests on the bottom
  // edge. Its image stays a raycast target, unlike the method plate's, so pointer input on the
  // strip lands on the strip.
  json& strip = Child(v, Rect("Controls", V2(0, 0), V2(1, 0), V2(0, 130), V2(0, 260)));
  Add(strip, Image(cCard));
  // The range is 0 to 1, so the value passed to SeekFraction is already a fraction of the
  // recording and needs no knowledge of its length. The bar spans x -830 to 570 and the read-out
  // starts at 610.
  Child(strip, SliderObj("TimeBar", V2(0.5f, 0), V2(0.5f, 0), V2(-130, 200), V2(1400, 40), 0, 1, 0, bar,
                         json::array({{{"Target", Ref(view)}, {"Method", "SeekFraction"}, {"Argument", "Value"}}})));
  Child(strip, Text("Time", V2(0.5f, 0), V2(0.5f, 0), V2(750, 200), V2(280, 50), "0.0 / 0.0 s", 34, cSoft, "Center", time));
  Child(strip, ButtonObj("Rewind", V2(0.5f, 0), V2(0.5f, 0), V2(-800, 85), V2(140, 96), "|<", 44,
                         json::array({Call(view, "Rewind")}), NewId()));
  // `play` names the caption's label, not the button, so that the view can change the word. The
  // button's own id is not needed again and is drawn in place.
  Child(strip, ButtonObj("Play", V2(0.5f, 0), V2(0.5f, 0), V2(-615, 85), V2(210, 96), "Pause", 40,
                         json::array({Call(view, "TogglePlay")}), NewId(), cAmber, cDark, play));
  const char* speeds[] = {"0.25x", "0.5x", "1x", "2x"};
  // Filled in the same order as `speeds`, so position i here, the caption and the Int sent to
  // SetSpeedIndex all mean the same speed. The speeds themselves are not written as numbers:
  // reordering or adding one needs a matching change where the index is interpreted.
  json speedImages = json::array();
  for (int i = 0; i < 4; ++i) {
    const int button = NewId(), image = NewId();
    // The centres are 140 apart from -420 to 0 and each button is 130 wide, which leaves 10
    // between them. The row runs from -485 to 65, clear of Play (ends at -510) and Camera (starts
    // at 150).
    json b = ButtonObj(std::string("Speed") + speeds[i], V2(0.5f, 0), V2(0.5f, 0), V2(-420.0f + 140.0f * i, 85),
                       V2(130, 96), speeds[i], 34,
                       json::array({{{"Target", Ref(view)}, {"Method", "SetSpeedIndex"}, {"Argument", "Int"}, {"Int", i}}}),
                       button);
    // This has to happen before Child(strip, b), which stores a copy.
    b["components"][1]["id"] = image;  // the button's image, tinted amber for the speed in use
    speedImages.push_back(Ref(image));
    Child(strip, b);
  }
  Child(strip, ButtonObj("Camera", V2(0.5f, 0), V2(0.5f, 0), V2(330, 85), V2(360, 96), "Camera: Chase", 34,
                         json::array({Call(view, "NextCamera")}), NewId(), cButton, cWhite, camera));
  // Back goes to the pause panel's object rather than to the view, so the component that opened
  // the replay is also the one that closes it.
  Child(strip, ButtonObj("Back", V2(0.5f, 0), V2(0.5f, 0), V2(720, 85), V2(260, 96), "Back", 40,
                         json::array({Call(pausePanel, "CloseReplay")}), NewId()));
  // Centred at 290 and 40 high, so it sits 10 units above the control strip, which is 260 deep.
  Child(v, Text("Keys", V2(0.5f, 0), V2(0.5f, 0), V2(0, 290), V2(1500, 40),
                "Space: play / pause    Home: rewind    1-4: speed    C: camera    drag, wheel: orbit    Esc: back", 28,
                cDim));
  // A full-screen holder without an image of its own. The camera and view components live here,
  // outside the part that is switched off.
  json o = Rect("Replay", V2(0, 0), V2(1, 1), V2(0, 0), V2(0, 0));
  Add(o, {{"type", "ReplayCamera"}});
  Add(o, {{"type", "ReplayView"},
          {"id", view},
          {"fields", {{"View", Ref(root)}, {"MethodText", Ref(method)}, {"TimeText", Ref(time)}, {"TimeBar", Ref(bar)},
                      {"PlayCaption", Ref(play)}, {"CameraCaption", Ref(camera)}, {"SpeedButtons", speedImages},
                      {"HiddenWhileOpen", json::array({Ref(hidden)})}}}});
  o["children"] = json::array({v});
  return o;
}

json LevelShell() {
  // Sort order 10, where the menu's canvas keeps the default 0.
  json root = Canvas("LevelShell", 10);
  root["components"].push_back({{"type", "AdsService"}, {"fields", {{"Settings", "settings/AdsSettings.json"}}}});
  // Drawn up front because the parts refer to each other in circles: buttons call components that
  // in turn hold Refs to those buttons.
  const int pausePanel = NewId(), panel = NewId(), title = NewId(), resume = NewId(), pauseBtn = NewId();
  const int restart = NewId(), menu = NewId(), restartAds = NewId(), menuAds = NewId(), ad = NewId();
  const int speed = NewId(), slow = NewId(), fast = NewId(), menuLoader = NewId();
  const int replayBtn = NewId(), saveReplayBtn = NewId(), replayView = NewId();
  // Mind the names: `pausePanel` is the canvas root, which carries the PausePanel component and
  // receives Pause, Resume and the replay calls. The object named "PausePanel" further down has
  // the id `panel` and carries the AdsGate.
  root["id"] = pausePanel;

  // Slow motion and pause at the top left, below the on-screen controls' top strip
  // (camera, lights, signals, scheme: 250 units deep) so a phone can reach them.
  json speedObj = Rect("SlowMotion", V2(0, 1), V2(0, 1), V2(150, -250), V2(240, 70));
  speedObj["id"] = speed;
  Add(speedObj, {{"type", "SpeedSc"}, {"fields", {{"slowBtn", Ref(slow)}, {"fastBtn", Ref(fast)}}}});
  // Slow and Normal both fill the whole 240 x 70 rectangle, one on top of the other, and SpeedSc
  // gets a Ref to each.
  Child(speedObj, ButtonObj("Slow", V2(0, 0), V2(1, 1), V2(0, 0), V2(0, 0), "Slow motion", 30,
                            json::array({Call(speed, "SpeedDown")}), slow, "#24324FCC"));
  Child(speedObj, ButtonObj("Normal", V2(0, 0), V2(1, 1), V2(0, 0), V2(0, 0), "Normal speed", 30,
                            json::array({Call(speed, "SpeedUP")}), fast, "#F29E14CC", cDark));
  Child(root, speedObj);
  // Spans x 280 to 380, 10 units right of the slow-motion rectangle, which ends at 270.
  Child(root, ButtonObj("Pause", V2(0, 1), V2(0, 1), V2(330, -250), V2(100, 70), "II", 36,
                        json::array({Call(pausePanel, "Pause")}), pauseBtn, "#24324FCC"));

  // The panel: inactive until opened; its AdsGate starts the first time it is shown.
  json p = Rect("PausePanel", V2(0, 0), V2(1, 1), V2(0, 0), V2(0, 0));
  p["id"] = panel;
  p["active"] = false;
  Add(p, Image(cBackdrop));
  // The Interstitial gets its own id so that the AdsGate beside it can name it as its adloader.
  Add(p, {{"type", "Interstitial"}, {"id", ad}});
  Add(p, {{"type", "AdsGate"},
          {"fields", {{"adloader", Ref(ad)}, {"restartBtn", Ref(restart)}, {"menuBtn", Ref(menu)},
                      {"restartBtnAds", Ref(restartAds)}, {"menuBtnAds", Ref(menuAds)}}}});
  // The reference stays valid through the rest of the panel because nothing else is added to p's
  // children. Adding a sibling of the card before the last use of `card` could leave it dangling.
  json& card = Child(p, Rect("Card", cCentre, cCentre, V2(0, 0), V2(900, 760)));
  Add(card, Image(cCardSolid));
  Child(card, Rect("Band", V2(0, 1), V2(1, 1), V2(0, -6), V2(0, 12)));
  // back() is the band just added, so this line must directly follow it.
  Add(card["children"].back(), Image(cAmber, "", false));
  Child(card, Text("Title", V2(0.5f, 1), V2(0.5f, 1), V2(0, -90), V2(820, 100), "Paused", 72, cWhite, "Center", title));
  // The rows lie 115 apart (150, 35, -80, -195) and the buttons are 96 high, which leaves 19
  // between them. Replay and Save replay, 250 wide at -135 and 135, share one row and together
  // span the same 520 as Resume.
  Child(card, ButtonObj("Resume", cCentre, cCentre, V2(0, 150), V2(520, 96), "Resume", 44,
                        json::array({Call(pausePanel, "Resume")}), resume, cAmber, cDark));
  // Shown only while there is a replay to show.
  Child(card, ButtonObj("Replay", cCentre, cCentre, V2(-135, 35), V2(250, 96), "Replay", 40,
                        json::array({Call(pausePanel, "OpenReplay")}), replayBtn));
  Child(card, ButtonObj("SaveReplay", cCentre, cCentre, V2(135, 35), V2(250, 96), "Save replay", 34,
                        json::array({Call(pausePanel, "SaveReplay")}), saveReplayBtn));
  // Restart and RestartAds occupy the same place, and so do Menu and MenuAds. Both the AdsGate and
  // the PausePanel component hold Refs to all four, so moving one button of a pair means moving
  // its twin.
  Child(card, ButtonObj("Restart", cCentre, cCentre, V2(0, -80), V2(520, 96), "Restart", 44,
                        json::array({Call(pausePanel, "RestartLevel")}), restart));
  json menuButton = ButtonObj("Menu", cCentre, cCentre, V2(0, -195), V2(520, 96), "Menu", 44,
                              json::array({Call(menuLoader, "LevelGit")}), menu);
  // The loader sits on the button it serves, and the click calls it by component id. "menu" has to
  // equal the scene name that main writes into scenes/menu.json.
  menuButton["components"].push_back({{"type", "LevelManager"}, {"id", menuLoader}, {"fields", {{"gidilecekLevel", "menu"}}}});
  Child(card, menuButton);
  // The ad variants call the AdsGate on `panel`, not the pause panel's RestartLevel or the scene
  // loader.
  Child(card, ButtonObj("RestartAds", cCentre, cCentre, V2(0, -80), V2(520, 96), "Restart  (ad)", 44,
                        json::array({Call(panel, "restartWithsAdsMethods")}), restartAds));
  Child(card, ButtonObj("MenuAds", cCentre, cCentre, V2(0, -195), V2(520, 96), "Menu  (ad)", 44,
                        json::array({Call(panel, "menuWithAdsMethod")}), menuAds));
  Child(card, Text("Keys", V2(0.5f, 0), V2(0.5f, 0), V2(0, 45), V2(860, 44),
                   "Esc: resume    P: replay    Enter: restart    M: menu", 28, cDim));
  // p is copied into the root here, so it has to be complete by now.
  Child(root, p);
  // `speed` is passed as the object to hide while the replay is open.
  Child(root, ReplayViewObj(replayView, speed, pausePanel));
  // This component sits on the root, which is not deactivated, rather than on the panel, which
  // starts inactive. It is the target of the calls made to `pausePanel`.
  root["components"].push_back({{"type", "PausePanel"},
                                 {"fields", {{"Panel", Ref(panel)}, {"Title", Ref(title)}, {"ResumeBtn", Ref(resume)},
                                             {"PauseBtn", Ref(pauseBtn)}, {"RestartBtn", Ref(restart)},
                                             {"MenuBtn", Ref(menu)}, {"RestartBtnAds", Ref(restartAds)},
                                             {"MenuBtnAds", Ref(menuAds)}, {"ReplayBtn", Ref(replayBtn)},
                                             {"SaveReplayBtn", Ref(saveReplayBtn)}, {"Replay", Ref(replayView)}}}});
  return root;
}

// --- The menu -------------------------------------------------------------------

json MenuScene(const std::vector<CarEntry>& cars) {
  json objects = json::array();
  objects.push_back({{"name", "Sun"},
                     {"position", Vec(0, 20, 0)},
                     {"rotation", Vec(38, 140, 0)},
                     {"components",
                      {{{"type", "Light"},
                        {"fields", {{"Type", "Directional"}, {"Color", {1.0, 0.95, 0.88}}, {"Intensity", 1.3},
                                    {"Shadows", true}, {"ShadowStrength", 0.8}}}}}}});
  objects.push_back({{"name", "Environment"},
                     {"components",
                      {{{"type", "RenderEnvironment"},
                        {"fields", {{"SkyZenith", {0.005, 0.01, 0.03}}, {"SkyHorizon", {0.05, 0.08, 0.15}},
                                    {"SkyGround", {0.05, 0.05, 0.07}}, {"AmbientIntensity", 0.6}, {"Fog", "Linear"},
                                    {"FogColor", {0.04, 0.06, 0.12}}, {"FogStart", 20}, {"FogEnd", 90}}}}}}});
  json camera = {{"name", "Main Camera"},
                 {"tag", "MainCamera"},
                 {"position", Vec(6.4f, 2.2f, 7.9f)},
                 {"rotation", Vec(10.0f, 212.0f, 0.0f)},
                 {"components", {{{"type", "Camera"}, {"fields", {{"FieldOfView", 42}, {"NearClipPlane", 0.2},
                                                                 {"FarClipPlane", 300}}}}}}};
  objects.push_back(camera);
  objects.push_back({{"name", "GroundDetection"}, {"template", "templates/GroundDetection.json"}});

  // The stand: a dark floor, a lit disc under the car and a ring round it.
  const std::string floorMat = gScene.Material("floor", {{"Color", {0.07, 0.08, 0.11}}, {"Smoothness", 0.6}});
  // Material and Mesh write their asset and return the string the scene refers to it by, so
  // building the menu also writes files. It must run after the output root is settled.
  const std::string discMat = gScene.Material("disc", {{"Color", {0.2, 0.22, 0.27}}, {"Smoothness", 0.8}, {"Metallic", 0.3}});
  const std::string ringMat = gScene.Material("ring", {{"Color", {0.95, 0.62, 0.08}}, {"Smoothness", 0.5},
                                                {"EmissionColor", {1.6, 0.9, 0.1}}, {"Keywords", json::array()}});
  const std::string floorMesh = gScene.Mesh(engine::content::MakeBox(engine::Vector3(200.0f, 0.2f, 200.0f)), "floor");
  const std::string discMesh = gScene.Mesh(engine::content::MakeCylinder(4.2f, 0.1f, 96), "disc");
  // No ring-shaped mesh is involved: this is a slightly wider, thinner cylinder placed lower than
  // the disc (y 0 against 0.02), so just its rim shows round the stand.
  const std::string ringMesh = gScene.Mesh(engine::content::MakeCylinder(4.35f, 0.06f, 96), "ring");
  auto drawn = [](const std::string& mesh, const std::string& material) {
    return json::array({{{"type", "MeshFilter"}, {"fields", {{"Mesh", mesh}}}},
                        {{"type", "MeshRenderer"}, {"fields", {{"Materials", {material}}}}}});
  };
  // Centred half of its 0.2 thickness below zero, which puts the top surface at y = 0.
  json floor = {{"name", "Floor"}, {"position", Vec(0, -0.1f, 0)}, {"components", drawn(floorMesh, floorMat)}};
  // Repeats the floor mesh's dimensions; change the two together.
  floor["components"].push_back({{"type", "BoxCollider"}, {"fields", {{"Size", {200.0, 0.2, 200.0}}}}});
  objects.push_back(floor);
  objects.push_back({{"name", "Ring"}, {"position", Vec(0, 0.0f, 0)}, {"components", drawn(ringMesh, ringMat)}});
  json disc = {{"name", "Stand"}, {"position", Vec(0, 0.02f, 0)}, {"components", drawn(discMesh, discMat)}};
  // A square box stands in for the round disc, so the collider and the visible edge do not
  // coincide exactly.
  disc["components"].push_back({{"type", "BoxCollider"}, {"fields", {{"Size", {8.0, 0.1, 8.0}}}}});
  objects.push_back(disc);

  // Names the object, whose children are the cars. The Prev and Next buttons and CarInfo all refer
  // to it.
  const int picker = NewId();
  objects.push_back({{"name", "CarPicker"},
                     {"id", picker},
                     {"components", {{{"type", "CarSelection"}}}},
                     {"children", CarChildren(cars, false, 0.0f)}});
  const int level = NewId();
  objects.push_back({{"name", "LevelManager"},
                     {"id", level},
                     {"components", {{{"type", "LevelManager"}, {"fields", {{"gidilecekLevel", "city"}}}}}}});

  // --- UI ---
  json ui = Canvas("MenuUI");
  // These ids are of mixed kinds. `input` names the MenuInput component, sensSlider the Slider,
  // and those ending in Text are labels; the others name objects. Keep the kind when rewiring,
  // since the Refs below are passed on without any check.
  const int main = NewId(), settings = NewId(), pads = NewId(), help = NewId(), input = NewId();
  const int prev = NewId(), next = NewId(), play = NewId(), track = NewId();
  const int nameText = NewId(), figuresText = NewId(), indexText = NewId();
  const int quality = NewId(), qualityText = NewId(), fps = NewId(), fpsText = NewId();
  const int pad1 = NewId(), pad2 = NewId(), menu = NewId();
  const int controls = NewId(), units = NewId(), daynight = NewId(), rumble = NewId(), engineSound = NewId();
  const int sensSlider = NewId(), sensText = NewId(), calibrate = NewId(), calibText = NewId();

  json m = Rect("Main", V2(0, 0), V2(1, 1), V2(0, 0), V2(0, 0));
  m["id"] = main;
  Child(m, Text("Brand", V2(0, 1), V2(0, 1), V2(300, -70), V2(520, 90), "ROVAN DRIVE", 68, cAmber));
  Child(m, Text("Subtitle", V2(0, 1), V2(0, 1), V2(300, -135), V2(520, 50), "Choose your car", 36, cSoft));
  json& card = Child(m, Rect("CarCard", V2(0, 0.5f), V2(0, 0.5f), V2(390, -40), V2(620, 520)));
  Add(card, Image(cCard));
  // 12 x 520, placed by its centre (6, -260) from the top-left corner, so it covers the card's
  // whole left edge. It does not stretch: a new card height needs both -260 and 520 changed.
  Child(card, Rect("Band", V2(0, 1), V2(0, 1), V2(6, -260), V2(12, 520)));
  Add(card["children"].back(), Image(cAmber, "", false));
  // Index, Name and Figures start without text; CarInfo receives Refs to the three labels along
  // with the car lists.
  Child(card, Text("Index", V2(0.5f, 1), V2(0.5f, 1), V2(0, -50), V2(560, 44), "", 30, cDim, "Center", indexText));
  Child(card, Text("Name", V2(0.5f, 1), V2(0.5f, 1), V2(0, -115), V2(580, 80), "", 60, cWhite, "Center", nameText));
  Child(card, Text("Figures", cCentre, cCentre, V2(0, -60), V2(560, 300), "", 34, cSoft, "Center", figuresText));
  Child(m, ButtonObj("Prev", cCentre, cCentre, V2(-190, -40), V2(110, 110), "<", 72,
                     json::array({Call(picker, "rakamAzalt")}), prev, "#24324FD9"));
  Child(m, ButtonObj("Next", V2(1, 0.5f), V2(1, 0.5f), V2(-90, -40), V2(110, 110), ">", 72,
                     json::array({Call(picker, "rakamArttir")}), next, "#24324FD9"));
  Child(m, ButtonObj("Play", V2(1, 0), V2(1, 0), V2(-230, 110), V2(360, 130), "PLAY", 72,
                     json::array({Call(level, "LevelGit")}), play, cAmber, cDark));
  // No click call here: the Menu component's ButtonScenes pairs this button's id with the
  // test_track scene.
  Child(m, ButtonObj("TestTrack", V2(1, 0), V2(1, 0), V2(-620, 110), V2(360, 100), "Test track", 40, json::array(),
                     track));
  json q = ButtonObj("Quality", V2(1, 1), V2(1, 1), V2(-900, -70), V2(300, 76), "Quality", 32, json::array(), quality,
                     cButton, cWhite, qualityText);
  // The switch is attached to its own button and gets the caption's label as its text.
  // TargetFrameSwitch below uses the same field name, CurrentFpsText, for its caption.
  q["components"].push_back({{"type", "QualitySwitch"}, {"fields", {{"CurrentFpsText", Ref(qualityText)}}}});
  Child(m, q);
  json f = ButtonObj("MaxFps", V2(1, 1), V2(1, 1), V2(-580, -70), V2(300, 76), "Max FPS", 32, json::array(), fps, cButton,
                     cWhite, fpsText);
  f["components"].push_back({{"type", "TargetFrameSwitch"}, {"fields", {{"CurrentFpsText", Ref(fpsText)}}}});
  Child(m, f);
  Child(m, ButtonObj("Settings", V2(1, 1), V2(1, 1), V2(-230, -70), V2(340, 76), "Settings", 32,
                     json::array({Call(input, "ToggleSettings")}), NewId()));
  json helpText = Text("Help", V2(0, 0), V2(0, 0), V2(560, 60), V2(1040, 44),
                       "Left / Right: car    Enter: play    S: settings    Gamepad: D-pad, A, Y", 28, cDim);
  // HelpTextGO refers to the object, so the id is set here rather than passed as a label id.
  helpText["id"] = help;
  Child(m, helpText);
  Child(ui, m);

  // Settings panel.
  json s = Rect("SettingsPanel", V2(0, 0), V2(1, 1), V2(0, 0), V2(0, 0));
  s["id"] = settings;
  s["active"] = false;
  Add(s, Image(cBackdrop));
  json& sc = Child(s, Rect("Card", cCentre, cCentre, V2(0, 0), V2(1000, 1000)));
  Add(sc, Image(cCardSolid));
  Child(sc, Text("Title", V2(0.5f, 1), V2(0.5f, 1), V2(0, -70), V2(900, 90), "Settings", 64, cWhite));
  Child(sc, RowLabel("Steering", 250));
  json slider = SliderObj("Sensitivity", cCentre, cCentre, V2(190, 250), V2(380, 40), 25, 200, 100, sensSlider);
  // Reaches the Slider as the last component and must come before the slider is copied into the
  // card.
  slider["components"].back()["fields"]["WholeNumbers"] = true;
  Child(sc, slider);
  Child(sc, Text("SensitivityValue", cCentre, cCentre, V2(190, 205), V2(380, 40), "", 28, cDim, "Center", sensText));
  Child(sc, RowLabel("Tilt centre", 130));
  // No call here either: MobileSettingsPanel holds a Ref to the button and to the value label
  // beneath it.
  Child(sc, ButtonObj("Calibrate", cCentre, cCentre, V2(190, 130), V2(380, 64), "Calibrate tilt", 32, json::array(),
                      calibrate));
  Child(sc, Text("CalibrationValue", cCentre, cCentre, V2(190, 85), V2(380, 40), "", 28, cDim, "Center", calibText));
  // The drop-down rows, 85 units apart (a drop-down is 64 high).
  Child(sc, RowLabel("Controls", 10));
  Child(sc, RowLabel("Speed units", -75));
  Child(sc, RowLabel("City time", -160));
  Child(sc, RowLabel("Rumble", -245));
  // Label and choices come from the game's own EngineSoundSetting, so the menu cannot drift from
  // the setting's wording or the order of its options.
  Child(sc, RowLabel(Rovan::EngineSoundSetting::cLabel, -330));
  Child(sc, ButtonObj("Gamepads", cCentre, cCentre, V2(-190, -420), V2(380, 80), "Gamepads", 36,
                      json::array({Call(input, "ToggleGamepads")}), NewId()));
  Child(sc, ButtonObj("Close", cCentre, cCentre, V2(190, -420), V2(380, 80), "Done", 36,
                      json::array({Call(input, "ToggleSettings")}), NewId(), cAmber, cDark));
  // Drop-downs last: an open list draws over the later siblings' places.
  const auto& soundChoices = Rovan::EngineSoundSetting::cChoices;
  // The rows are added from the bottom up, with Controls last, so an upper row's open list is
  // drawn over the rows beneath it. Its three items of 56 take 168 units, about two rows.
  Child(sc, DropdownObj("EngineSound", V2(190, -330), {std::begin(soundChoices), std::end(soundChoices)}, engineSound));
  Child(sc, DropdownObj("Rumble", V2(190, -245), {"Off", "Light", "Medium", "Full"}, rumble));
  Child(sc, DropdownObj("CityTime", V2(190, -160), {"Day", "Night"}, daynight));
  Child(sc, DropdownObj("Units", V2(190, -75), {"km/h", "mph"}, units));
  Child(sc, DropdownObj("Controls", V2(190, 10), {"Buttons", "Steering wheel", "Tilt"}, controls));
  // Both settings components sit on the card, inside the panel that starts inactive, and find
  // their controls through Refs alone, so the rows can be moved freely.
  sc["components"].push_back({{"type", "MobileSettingsPanel"},
                              {"fields", {{"SensitivitySlider", Ref(sensSlider)}, {"SensitivityText", Ref(sensText)},
                                          {"CalibrateTiltBtn", Ref(calibrate)}, {"CalibrationText", Ref(calibText)}}}});
  sc["components"].push_back({{"type", "ShellOptions"},
                              {"fields", {{"ControlScheme", Ref(controls)}, {"Units", Ref(units)},
                                          {"DayNight", Ref(daynight)}, {"Rumble", Ref(rumble)},
                                          {"EngineSound", Ref(engineSound)}}}});
  Child(ui, s);

  // The gamepad choices (the split-screen panel, hidden at start).
  json g = Rect("GamepadPanel", V2(0, 0), V2(1, 1), V2(0, 0), V2(0, 0));
  // Unlike the settings panel, no "active": false is written here. Menu gets this panel as its
  // SplitScreenParent and MenuInput as its GamepadPanel.
  g["id"] = pads;
  Add(g, Image(cBackdrop));
  json& gc = Child(g, Rect("Card", cCentre, cCentre, V2(0, 0), V2(900, 520)));
  Add(gc, Image(cCardSolid));
  Child(gc, Text("Title", V2(0.5f, 1), V2(0.5f, 1), V2(0, -70), V2(800, 90), "Gamepads", 60, cWhite));
  Child(gc, RowLabel("Player 1", 60));
  Child(gc, RowLabel("Player 2", -50));
  Child(gc, ButtonObj("Close", cCentre, cCentre, V2(0, -170), V2(380, 80), "Done", 36,
                      json::array({Call(input, "ToggleGamepads")}), NewId(), cAmber, cDark));
  // Position 0 is "None", so the first gamepad has index 1: the numbers in the names match the
  // list positions.
  const std::vector<std::string> padNames = {"None", "Gamepad 1", "Gamepad 2", "Gamepad 3", "Gamepad 4"};
  // Player 2 comes before Player 1 for the same drawing reason as in the settings: five items of
  // 56 make a list 280 units long, and the rows are just 110 apart.
  Child(gc, DropdownObj("Player2", V2(190, -50), padNames, pad2,
                        json::array({{{"Target", Ref(menu)}, {"Method", "OnChangeGamepadP2"}, {"Argument", "Value"}}})));
  Child(gc, DropdownObj("Player1", V2(190, 60), padNames, pad1,
                        json::array({{{"Target", Ref(menu)}, {"Method", "OnChangeGamepadP1"}, {"Argument", "Value"}}})));
  Child(ui, g);
  // The canvas now holds Main, then the settings panel, then the gamepad panel, so the panels come
  // after the main view they cover. Later changes to `ui` would not reach the scene.
  objects.push_back(ui);

  // Parallel lists: entry i of each belongs to child i of the CarPicker.
  std::vector<std::string> names, figures;
  for (const CarEntry& c : cars) {
    names.push_back(c.name);
    figures.push_back(c.figures);
  }
  // This object ties the menu together by id. It is the target of the gamepad drop-downs, while
  // the settings and gamepad buttons call its MenuInput component through `input`.
  objects.push_back({{"name", "Menu"},
                     {"id", menu},
                     {"components",
                      {{{"type", "Menu"},
                        {"fields",
                         {{"ButtonScenes", {{{"Btn", Ref(track)}, {"Scene", {{"SceneName", "test_track"}}}}}},
                          {"CanHideMainMenu", false}, {"MainParent", Ref(main)}, {"SplitScreenParent", Ref(pads)},
                          {"GamepadPlayer1", Ref(pad1)}, {"GamepadPlayer2", Ref(pad2)}, {"HelpTextGO", Ref(help)},
                          {"CursorMode", "None"}}}},
                       {{"type", "CarInfo"},
                        {"fields", {{"Picker", Ref(picker)}, {"NameText", Ref(nameText)},
                                    {"FiguresText", Ref(figuresText)}, {"IndexText", Ref(indexText)},
                                    {"Names", names}, {"Figures", figures}}}},
                       {{"type", "MenuInput"},
                        {"id", input},
                        {"fields", {{"PrevBtn", Ref(prev)}, {"NextBtn", Ref(next)}, {"PlayBtn", Ref(play)},
                                    {"SettingsPanel", Ref(settings)}, {"GamepadPanel", Ref(pads)}}}}}}});
  return objects;
}

}  // namespace

int main(int argc, char** argv) {
  gScene.root = "assets/generated";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A trailing --out with no directory fails this test and ends in the usage message with exit
    // code 2, before anything is written. If the option is repeated, the last one counts.
    if (arg == "--out" && i + 1 < argc) {
      gScene.root = argv[++i];
    } else {
      std::fprintf(stderr, "usage: shellgen [--out DIR]\n");
      return 2;
    }
  }
  // The catalogue is read from the same root the scenes are written to, so --out must already be
  // applied.
  const std::vector<CarEntry> cars = engine::content::LoadCarCatalogue(gScene.root);
  // The shell is built first and so takes the lower ids. dump(1) indents by one space; nlohmann's
  // default objects sort their keys, so field order in the code does not affect the file, while
  // arrays keep the order they were built in.
  gScene.Text("templates/LevelShell.json", json{{"template", LevelShell()}}.dump(1) + "\n");
  gScene.Text("scenes/menu.json", json{{"name", "menu"}, {"objects", MenuScene(cars)}}.dump(1) + "\n");
  if (gScene.errors) std::fprintf(stderr, "shellgen: %d errors\n", gScene.errors);
  else std::printf("shellgen: menu and level shell written to %s (%zu cars)\n", gScene.root.string().c_str(), cars.size());
  // An error does not stop the run: both documents are attempted first, and a nonzero count then
  // gives exit code 1.
  return gScene.errors ? 1 : 0;
}
