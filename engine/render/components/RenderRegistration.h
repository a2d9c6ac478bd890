#pragma once
/*
 * Registers the render component types and the Material data-asset type
 * under the names data files use. Called once at start-up by the app (and by
 * tests that load scene or material files).
 */
namespace engine {
void RegisterRenderTypes();
}
