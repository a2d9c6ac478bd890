#pragma once
/*
 * The crossing scene ("crossing"): three crossings on a main street, one of
 * each controller kind, with their approaches, crosswalks, traffic lanes,
 * traffic cars and bicycles, and the player's start. Written by trackgen
 * next to the test track (it shares the track's car templates and
 * textures); deterministic.
 */
#include "tools/content/SceneWriter.h"

namespace engine::trackgen {

/// Writes scenes/crossing.json and its meshes and materials under crossing/ in
/// out's root; failures are counted in out.errors. out's folder is restored.
void WriteCrossingScene(content::SceneWriter& out);

}  // namespace engine::trackgen
