#pragma once
/*
 * Registers the settings data assets of the core folder under the names data
 * files use ("Settings", "GameSettings", "ResourcesSettings", "LayerSettings").
 * Called once at start-up by the app and by tests that load data files.
 */
namespace Rovan {
void RegisterGameCoreTypes();
}
