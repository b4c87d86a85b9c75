/*
 * Keeps a single Shell pointer from which each accessor derives its result when called, so all
 * four turn null together when the scope ends.
 */
#include "app/Registry.h"

#include "app/Shell.h"

namespace towerloom {

namespace {

Shell* gShell = nullptr;

}  // namespace

Shell* theShell() { return gShell; }
Application* theApp() { return gShell ? &gShell->app : nullptr; }
World* theWorld() { return gShell ? &gShell->app.world : nullptr; }
LayerManager* theLayers() { return gShell ? &gShell->app.layers : nullptr; }

RegistryScope::RegistryScope(Shell& shell) { gShell = &shell; }
RegistryScope::~RegistryScope() { gShell = nullptr; }

}  // namespace towerloom
