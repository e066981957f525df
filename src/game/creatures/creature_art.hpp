// The drawn pictures and synthesised sounds of bugs and fish, as the asset service's stand-ins for their
// packaged paths (a real file under assets/ with the same path replaces them).
#pragma once

namespace eng {
class ProceduralCatalog;
}

namespace game::creatures {

void register_creature_assets(eng::ProceduralCatalog& catalog);

}  // namespace game::creatures
