#pragma once
/*
 * The pictograms among the HUD sprites: dashboard warning lamps, the tyre and
 * car outlines of the damage map, and the touch-control icons. Each draws
 * white on a transparent canvas of its listed size; HudSprites lists them
 * and makes the canvas.
 *
 * Drawn on a 128 px grid: 9 px lines (cLine), round joins and ends, filled
 * arrow heads, a margin of 8-16 px (the lamp brackets come to 4 px), so the
 * set reads as one family at 48-128 px.
 */
#include "tools/content/SdfCanvas.h"

namespace engine::content::hud {

inline constexpr float cLine = 9.0f;  ///< Stroke width of the 128 px pictograms (pixels).

void DrawAbs(SdfCanvas& c);
void DrawTcs(SdfCanvas& c);
void DrawHandbrake(SdfCanvas& c);
void DrawBoost(SdfCanvas& c);
void DrawEngine(SdfCanvas& c);
void DrawWheel(SdfCanvas& c);    ///< 64 x 128
void DrawCarTop(SdfCanvas& c);   ///< 128 x 256
void DrawGearUp(SdfCanvas& c);
void DrawGearDown(SdfCanvas& c);
void DrawLights(SdfCanvas& c);
void DrawTurnLeft(SdfCanvas& c);
void DrawTurnRight(SdfCanvas& c);
void DrawHazard(SdfCanvas& c);
void DrawTrailer(SdfCanvas& c);
void DrawReset(SdfCanvas& c);
void DrawCamera(SdfCanvas& c);
void DrawRestore(SdfCanvas& c);
void DrawRestart(SdfCanvas& c);
void DrawNextCar(SdfCanvas& c);
void DrawExitCar(SdfCanvas& c);
void DrawCycle(SdfCanvas& c);
void DrawChevronUp(SdfCanvas& c);
void DrawChevronDown(SdfCanvas& c);

}  // namespace engine::content::hud
