/*
 * Replays a layer path as panel actions: the base layer first, then a variable selection and an
 * input edit for each deeper step.
 */
#include "ui/PanelSelection.h"

#include "layers/GeneratorBase.h"
#include "layers/LayerManager.h"
#include "ui/PanelModel.h"

namespace towerloom {

void selectInPanel(PanelModel& model, const LayerManager& layers, const LayerPath& path, int variable) {
    if (path.empty() || path[0] < 0 || path[0] >= layers.baseCount) return;
    // The path holds a position in baseLayers, while the panel selects by id.
    model.onBaseLayerSelected(layers.baseLayers[path[0]]->id);
    for (std::size_t step = 1; step < path.size(); ++step) {
        model.onVariableSelected(path[step]);
        model.onEditInput();
    }
    if (model.selectedVariable() != variable) model.onVariableSelected(variable);
}

}  // namespace towerloom
