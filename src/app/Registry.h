// Process-wide references to the one Shell, Application, World and LayerManager of the run, for
// the GLUT and panel callbacks that receive no context. Null outside a RegistryScope.
#pragma once

namespace towerloom {

struct Shell;
class Application;
class World;
class LayerManager;

Shell* theShell();
Application* theApp();
World* theWorld();
LayerManager* theLayers();

// Publishes `shell` and the objects inside it for its lifetime, then clears the references.
// One scope at a time; the Shell must outlive it.
class RegistryScope {
public:
    explicit RegistryScope(Shell& shell);
    ~RegistryScope();
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;
};

}  // namespace towerloom
