#include "world/World.h"

#include <GL/gl.h>

namespace towerloom {

World::World() = default;
World::~World() = default;

void World::beginFrame() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace towerloom
