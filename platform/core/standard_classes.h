// The layer's own classes as the window description knows them.
#pragma once

class TClassRegistry;

// Registers TControl, TWinControl, TPanel, TWebBrowser, TCoolLabel, the picture controls and
// TForm with their published settings.
void RegisterStandardClasses(TClassRegistry& registry);
