#pragma once
// Registers the level's component types under their template names (LevelManager, BallRefer,
// FruitRefer, ObjRefer, Trigger, AutoDestroy, JarCatcher, Autoplayer) and the registry's makers
// of balls, chocolate and fruit. The app calls it once at start-up, before any scene loads.
void RegisterLevelComponents();
