// Fills the model's hooks for the visages' graphs: attaching an object's visage (its graph hung under the
// object root, the old graph's attachment points moved over) and placing it every frame. Engine builds only.
#pragma once

void InstallVisageSceneServices();
