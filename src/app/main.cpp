// Process entry: one Shell for the whole run, published for the GLUT callbacks.
#include <memory>

#include "app/GlutShell.h"
#include "app/Registry.h"
#include "app/Shell.h"
#include "platform/Clock.h"

int main() {
    using namespace towerloom;
    // On the heap: the World's cached storeys are too large for the main thread's stack.
    auto shell = std::make_unique<Shell>(systemClock());
    RegistryScope registry(*shell);
    return runShell(*shell);
}
