// The layer's own classes as the window description knows them.
#pragma once

// Registers TControl, TWinControl, TPanel, TWebBrowser, TCoolLabel, the picture controls and
// TForm with their published settings, once; safe to call again.
void RegisterStandardClasses();
