// The skin's controls as the window description knows them.
#pragma once

class TClassRegistry;

// Registers TOrganicShapeButton and TVornImageForm with their published settings; the layer's own
// classes they derive from must be registered too (RegisterStandardClasses).
void RegisterSkinClasses(TClassRegistry& registry);
