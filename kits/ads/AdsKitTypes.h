#pragma once

namespace engine::ads {

// Makes the kit's components and its settings asset known to data files by type name.
void RegisterAdsKitTypes();

}  // namespace engine::ads
