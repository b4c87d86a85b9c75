// PanelSelection: putting the panel's selection on a given layer and variable the way a user
// would reach them (base layer list, then "Edit input layer" down the path), so every list and
// button of the panel agrees with the layer that becomes current.
#pragma once

#include "persistence/SceneEditor.h"

namespace towerloom {

class LayerManager;
class PanelModel;

// The layer at `path` becomes current and `variable` is selected; both must exist in `layers`.
void selectInPanel(PanelModel& model, const LayerManager& layers, const LayerPath& path, int variable);

}  // namespace towerloom
