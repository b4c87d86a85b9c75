#include "app/Overlays.h"

#include <cmath>

#include "app/Application.h"
#include "layers/GeneratorBase.h"
#include "layers/LayerTypes.h"
#include "world/ViewModes.h"

namespace towerloom {

HelpView helpViewOf(Application& app) {
    if (app.activeView() != &app.world) return HelpView::InputLayer;
    return app.world.viewMode == kCharacterView ? HelpView::FirstPerson : HelpView::Overview;
}

StatusInfo statusOf(Application& app) {
    StatusInfo info;
    info.view = helpViewOf(app);
    const CacheFocus focus = app.world.cacheFocus();
    info.storey = static_cast<int>(std::floor(focus.storey));
    info.focusX = static_cast<int>(focus.x);
    info.focusY = static_cast<int>(focus.y);
    if (info.view == HelpView::FirstPerson) {
        info.hasCharacter = true;
        info.characterX = app.world.character.Position.x;
        info.characterY = app.world.character.Position.y;
        info.characterZ = app.world.character.Position.z;
    }
    info.paused = app.clock.paused;
    info.timeMs = app.clock.timeMs - app.overlays.timeOriginMs;
    info.frameMs = app.lastFrameMs;
    if (const GeneratorBase* layer = app.layers.current) {
        info.layer = std::to_string(layer->id);
        info.layerType = layer->typeInfo().name;
    }
    return info;
}

}  // namespace towerloom
