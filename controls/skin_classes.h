// The skin's controls as the window description knows them.
#pragma once

// Registers TOrganicShapeButton and TVornImageForm with their published settings (the layer's
// own classes first); call it before reading a description that uses them. Safe to call again.
void RegisterSkinClasses();
