/*
 * Routes queued pointer samples to handler components and keeps the canvas list that layout, hit
 * tests and drawing walk. OnUiEvents lays out before it dispatches, because hit tests read the
 * laid-out rectangles. ProcessPointers gives each finite sample to Handle with the record kept for
 * its pointer id; Handle compares the old and new pressed state to choose between Press, Drag,
 * Release and plain hover, and EnterExit keeps the hover list. Canvases refills one shared scratch
 * vector, so a span it returned is good only until the next call.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

using namespace engine::math;
namespace {

// Accepts null, so the result of a Ref's Live() can be passed straight in.
bool Usable(const SceneObject* o) { return o && o->IsAlive() && o->ActiveInHierarchy(); }

/// Nearest object from `from` up (self included) with an enabled H on it.
template <class H>
SceneObject* FindHandler(SceneObject* from) {
  for (SceneObject* o = from; o; o = o->Parent()) {
    if (!Usable(o)) continue;
    for (const auto& c : o->Components()) {
      if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return o;
    }
  }
  return nullptr;
}

/// Calls `call` on every enabled H of one object. Indexed so that handlers
/// adding components during the call cannot invalidate the walk.
template <class H, class F>
void Send(SceneObject* o, F&& call) {
  if (!Usable(o)) return;
  for (size_t i = 0; i < o->Components().size(); ++i) {
    Component* c = o->Components()[i].get();
    // Tested per component at the moment of its call, because the handler before it may have
    // disabled or destroyed this one.
    if (H* h = dynamic_cast<H*>(c); h && c->IsActiveAndEnabled() && !c->IsDestroyRequested()) call(*h);
  }
}

bool Finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// The render system may not exist yet, in which case the hook made here does nothing and
// OnUiEvents tries again each frame.
EventSystem::EventSystem(Runtime& runtime) : mRuntime(runtime) {
  mFeed.reserve(16);
  mPointers.reserve(16);
  mChain.reserve(32);
  mSorted.reserve(8);
  HookRenderSystem();
}

EventSystem::~EventSystem() {
  // While the runtime is torn down its systems are already unlisted; then the
  // render system never raises its overlays again and is left alone.
  if (mHookedRender && mRuntime.FindSystem<RenderSystem>() == mHookedRender) mHookedRender->Overlays().RemoveAll(this);
}

void EventSystem::HookRenderSystem() {
  if (mHookedRender) return;
  RenderSystem* render = mRuntime.FindSystem<RenderSystem>();
  if (!render) return;
  render->Overlays().Add([this](RenderBackend& backend) { DrawOverlay(backend); }, this);
  mHookedRender = render;
}

void EventSystem::DrawOverlay(RenderBackend& backend) {
  if (!mFontTried) {
    // Set before the attempt, so a font that fails to load is not tried again on every frame. A
    // font loaded earlier by other code is kept.
    mFontTried = true;
    if (!mRenderer.GetFont().IsLoaded()) mRenderer.LoadDefaultFont(mRuntime);
  }
  mRenderer.Draw(mRuntime, backend);
}

EventSystem& EventSystem::Of(Runtime& runtime) {
  if (EventSystem* es = runtime.FindSystem<EventSystem>()) return *es;
  return static_cast<EventSystem&>(runtime.AdoptSystem(std::make_unique<EventSystem>(runtime)));
}

EventSystem* EventSystem::Current() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->FindSystem<EventSystem>() : nullptr;
}

void EventSystem::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::Error("UI: screen size {0} x {1} rejected; keeping {2} x {3}", width, height, mScreenWidth, mScreenHeight);
    return;
  }
  mScreenWidth = width;
  mScreenHeight = height;
}

void EventSystem::SetDragThreshold(float pixels) {
  // NaN needs the finite test, as it would pass the comparison with zero. Zero is accepted and
  // starts a drag on the first held sample, even one that has not moved.
  if (!std::isfinite(pixels) || pixels < 0.0f) {
    Log::Error("UI: drag threshold {0} rejected", pixels);
    return;
  }
  mDragThreshold = pixels;
}

// ---- Canvases ----

void EventSystem::AddCanvas(Canvas& canvas) {
  // A second add is ignored, which keeps the canvas from being laid out and drawn twice and leaves
  // its place among equal sort orders unchanged.
  for (const auto& c : mCanvases)
    if (c.Get() == &canvas) return;
  mCanvases.emplace_back(&canvas);
}

void EventSystem::RemoveCanvas(Canvas& canvas) {
  std::erase_if(mCanvases, [&](const Ref<Canvas>& c) { return c.Get() == &canvas; });
}

std::span<Canvas* const> EventSystem::Canvases() {
  mSorted.clear();
  for (const auto& ref : mCanvases) {
    Canvas* c = ref.Live();
    if (!c || !c->IsActiveAndEnabled() || !c->IsRootCanvas()) continue;
    // Insertion keeps equal sort orders in enable order; a few canvases at most.
    auto at = mSorted.end();
    while (at != mSorted.begin() && (*(at - 1))->SortOrder() > c->SortOrder()) --at;
    // With orders 0 and 5 held, another 0 steps back past the 5 and stops behind the first 0,
    // giving 0, 0, 5.
    mSorted.insert(at, c);
  }
  return mSorted;
}

void EventSystem::UpdateLayout() {
  for (Canvas* c : Canvases()) c->UpdateLayout(mScreenWidth, mScreenHeight);
}

void EventSystem::Emit(const UiDrawContext& ctx) {
  for (Canvas* c : Canvases()) c->Emit(ctx);
}

// ---- Queries ----

Graphic* EventSystem::Raycast(const Vector2& p) {
  if (!Finite(p)) return nullptr;
  const auto canvases = Canvases();
  // The list runs lowest first, so it is walked backwards; the first canvas with a hit hides those
  // below it.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    if (Graphic* g = (*it)->Raycast(p)) return g;
  }
  return nullptr;
}

void EventSystem::RaycastAll(const Vector2& p, std::vector<Graphic*>& out) {
  // Cleared before the point is checked, so a rejected point leaves no hits from an earlier query.
  out.clear();
  if (!Finite(p)) return;
  const auto canvases = Canvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) (*it)->RaycastAll(p, out);
}

bool EventSystem::IsPointerOverUI(int pointerId) {
  for (const PointerState& s : mPointers) {
    // Tests the stored position against the canvases as they are now. A lifted finger's record is
    // out of use and gives false, while the mouse keeps its record between presses.
    if (s.inUse && s.id == pointerId) return Raycast(s.position) != nullptr;
  }
  return false;
}

int EventSystem::TouchCount() const {
  int n = 0;
  for (const PointerState& s : mPointers) n += s.inUse && s.id >= 0 && s.pressed;
  return n;
}

SceneObject* EventSystem::HitObject(const Vector2& p) {
  Graphic* g = Raycast(p);
  return g ? &g->Owner() : nullptr;
}

// ---- Dispatch ----

void EventSystem::FeedPointer(const PointerSample& sample) { mFeed.push_back(sample); }

void EventSystem::FeedPointers(std::span<const PointerSample> samples) {
  mFeed.insert(mFeed.end(), samples.begin(), samples.end());
}

void EventSystem::OnUiEvents() {
  HookRenderSystem();
  UpdateLayout();
  ProcessPointers();
}

// The pressed flag and position are kept, so a finger held through the unload can still enter new
// objects, but its lift sends no up, click or end-drag.
void EventSystem::OnSceneUnloaded(Scene&) {
  // The unloaded objects heard their disable calls; nothing more goes to them.
  for (PointerState& s : mPointers) {
    s.hoverTarget.Reset();
    s.hovered.clear();
    s.pressTarget.Reset();
    s.clickTarget.Reset();
    s.dragTarget.Reset();
    s.dragging = false;
  }
}

void EventSystem::Reuse(PointerState& s, int id) {
  // The hover list keeps its capacity from the pointer that used the record before.
  s.id = id;
  s.inUse = true;
  s.seen = false;
  s.pressed = false;
  s.dragging = false;
  s.position = Vector2(0.0f);
  s.pressPosition = Vector2(0.0f);
  s.hoverTarget.Reset();
  s.hovered.clear();
  s.pressTarget.Reset();
  s.clickTarget.Reset();
  s.dragTarget.Reset();
}

EventSystem::PointerState& EventSystem::StateFor(int id) {
  for (PointerState& s : mPointers)
    if (s.inUse && s.id == id) return s;
  for (PointerState& s : mPointers) {
    if (!s.inUse) {
      Reuse(s, id);
      return s;
    }
  }
  // Growing the vector may move the records, so do not hold a PointerState reference across a call
  // that can add a pointer.
  mPointers.emplace_back();
  mPointers.back().hovered.reserve(16);
  Reuse(mPointers.back(), id);
  return mPointers.back();
}

PointerEvent EventSystem::EventFor(const PointerState& s, const Vector2& position) const {
  PointerEvent e;
  e.pointerId = s.id;
  e.position = position;
  // Measured from the previous sample, which is why Handle stores the new position only after its
  // handlers have run.
  e.delta = position - s.position;
  e.pressPosition = s.pressPosition;
  return e;
}

void EventSystem::ProcessPointers() {
  for (PointerState& s : mPointers) s.seen = false;
  // Handlers may feed more samples (or the feed may grow): walk by index.
  for (size_t i = 0; i < mFeed.size(); ++i) {
    // A copy, because a handler that feeds samples may reallocate the queue.
    const PointerSample sample = mFeed[i];
    if (!Finite(sample.position)) {
      if (!mReportedBadSample) Log::Error("UI: pointer {0} sample with a non-finite position ignored", sample.id);
      mReportedBadSample = true;
      continue;
    }
    Handle(StateFor(sample.id), sample);
  }
  // Samples fed by handlers in the loop above were handled in the same pass; those fed by the lift
  // calls below wait for the next dispatch.
  mFeed.clear();
  // A finger that stopped reporting has lifted where it was last seen.
  for (PointerState& s : mPointers) {
    if (s.inUse && s.id >= 0 && !s.seen && s.pressed) {
      const PointerEvent e = EventFor(s, s.position);
      Release(s, HitObject(s.position), e);
    }
    // Lifted fingers give up their record only here, so a finger that lifts and lands again within
    // one batch goes on with the same record. This also frees the one taken for a lift that Handle
    // ignored.
    if (s.inUse && s.id >= 0 && !s.pressed) s.inUse = false;
  }
}

void EventSystem::Handle(PointerState& s, const PointerSample& sample) {
  s.seen = true;
  const bool wasPressed = s.pressed;
  const bool touch = sample.id >= 0;
  if (touch && !wasPressed && !sample.pressed) return;  // a lift we never saw land
  // A mouse last seen at x = 100 and pressed at x = 300 would otherwise report a move of 200.
  if (!wasPressed && sample.pressed) s.position = sample.position;  // no delta on landing
  const PointerEvent e = EventFor(s, sample.position);
  SceneObject* hit = HitObject(sample.position);

  if (!wasPressed && sample.pressed) {
    s.pressPosition = sample.position;
    EnterExit(s, hit, e);
    // The event was built before pressPosition was updated and still holds the previous press, so
    // the down call gets a corrected copy.
    PointerEvent pe = e;
    pe.pressPosition = sample.position;
    Press(s, hit, pe);
  } else if (wasPressed && sample.pressed) {
    EnterExit(s, hit, e);
    Drag(s, e);
  } else if (wasPressed && !sample.pressed) {
    Release(s, hit, e);
    // A touch has already had its exits inside Release; the mouse goes on hovering and only needs
    // its hover brought up to date.
    if (!touch) EnterExit(s, hit, e);
  } else {
    EnterExit(s, hit, e);  // mouse hover
  }
  s.position = sample.position;
}

void EventSystem::Press(PointerState& s, SceneObject* hit, const PointerEvent& e) {
  s.pressed = true;
  s.dragging = false;
  SceneObject* down = FindHandler<PointerDownHandler>(hit);
  SceneObject* click = FindHandler<PointerClickHandler>(hit);
  // The targets are stored before the down call, so a handler that changes the hierarchy cannot
  // alter what was pressed. An object with only a click handler is still recorded here, and gets
  // the up call if it handles that too.
  s.pressTarget.Reset(down ? down : click);
  s.clickTarget.Reset(click);
  s.dragTarget.Reset(FindHandler<DragHandler>(hit));
  if (down) Send<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
}

void EventSystem::Release(PointerState& s, SceneObject* hit, const PointerEvent& e) {
  // Cleared before the handlers run, so TouchCount called from one of them no longer counts this
  // finger.
  s.pressed = false;
  SceneObject* pressed = s.pressTarget.Live();
  Send<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
  SceneObject* click = s.clickTarget.Live();
  // Compares handlers, not hit graphics: pressing a button's label and lifting over its icon still
  // clicks the button. A drag in between does not cancel the click.
  if (click && FindHandler<PointerClickHandler>(hit) == click) {
    Send<PointerClickHandler>(click, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
  }
  if (s.dragging) Send<EndDragHandler>(s.dragTarget.Live(), [&](EndDragHandler& h) { h.OnEndDrag(e); });
  s.dragging = false;
  s.pressTarget.Reset();
  s.clickTarget.Reset();
  s.dragTarget.Reset();
  if (s.id >= 0) EnterExit(s, nullptr, e);
}

void EventSystem::Drag(PointerState& s, const PointerEvent& e) {
  SceneObject* target = s.dragTarget.Live();
  if (!target) return;
  if (!s.dragging) {
    // Distance is taken from the landing point, so slow moves add up. With a threshold of 10, a
    // move from (100, 100) to (106, 108) is exactly 10 and begins the drag.
    if (Distance(e.position, s.pressPosition) < mDragThreshold) return;
    s.dragging = true;
    Send<BeginDragHandler>(target, [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
  }
  // The sample that begins a drag also sends its own delta; travel from earlier samples below the
  // threshold is not included.
  if (e.delta != Vector2(0.0f)) Send<DragHandler>(target, [&](DragHandler& h) { h.OnDrag(e); });
}

void EventSystem::EnterExit(PointerState& s, SceneObject* hit, const PointerEvent& e) {
  if (hit && s.hoverTarget.Get() == hit && s.hoverTarget) return;
  if (!hit && s.hovered.empty()) {
    s.hoverTarget.Reset();
    return;
  }
  mChain.clear();
  for (SceneObject* o = hit; o; o = o->Parent()) mChain.push_back(o);
  // The deepest object both chains share stays entered, with its ancestors.
  const SceneObject* common = nullptr;
  // Both lists run child first, so the first match is the deepest. Going from label, button, panel
  // to icon, button, panel finds the button: the label gets exit and the icon enter. With no
  // match, all old objects exit and the whole new chain enters.
  for (SceneObject* o : mChain) {
    for (const auto& h : s.hovered) {
      if (h.Get() == o) {
        common = o;
        break;
      }
    }
    if (common) break;
  }
  for (const auto& h : s.hovered) {
    if (h.Get() == common) break;
    Send<PointerExitHandler>(h.Live(), [&](PointerExitHandler& x) { x.OnPointerExit(e); });
  }
  // The new hover state is stored in full before the enter calls, so a later sample compares
  // against this chain whatever those handlers do.
  s.hovered.clear();
  for (SceneObject* o : mChain) s.hovered.emplace_back(o);
  s.hoverTarget.Reset(hit);
  for (SceneObject* o : mChain) {
    if (o == common) break;
    Send<PointerEnterHandler>(o, [&](PointerEnterHandler& x) { x.OnPointerEnter(e); });
  }
}

}  // namespace engine::ui
