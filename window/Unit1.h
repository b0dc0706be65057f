// The main window: the manual pane with its browser, the show and key handlers, the close command,
// and the hidden caption bar and banner strip, all built from the description Unit1.dfm.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "controls/VornImageForm.h"
#include "controls/organicShapeButton.h"
#include "platform/core/class_registry.h"
#include "platform/core/cool_label.h"
#include "platform/core/form.h"
#include "platform/core/image.h"
#include "platform/core/panel.h"
#include "platform/core/web_browser.h"
#include "window/startup.h"

class Manual;

// What the program's entry gives the window to start with: the launch it read from the command
// line, and the manual whose start page the pane shows (none: the Help folder's Help.html).
struct TForm1Start {
  Launch launch;
  const Manual* manual = nullptr;
};

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* owner, TFormEnvironment environment = {}, TForm1Start start = {});

  TPanel* Panel1 = nullptr;
  TWebBrowser* WB1 = nullptr;
  TPanel* Panel_Top = nullptr;
  TPanel* Panel_Top_R = nullptr;
  TVornImageForm* Vornimg_caption_R = nullptr;
  TOrganicShapeButton* btn_Close = nullptr;
  TPanel* Panel_Top_M = nullptr;
  TImage* img_Caption_M = nullptr;
  TCoolLabel* lbl_Caption = nullptr;
  TVornImageForm* VornImg_Caption_M = nullptr;
  TPanel* Panel_Top_L = nullptr;
  TVornImageForm* Vornimg_caption_L = nullptr;
  TPanel* Panel2 = nullptr;
  TImage* img_right = nullptr;
  TImage* img_left = nullptr;

  void FormCreate(TObject* sender);
  void FormShow(TObject* sender);
  void FormKeyDown(TObject* sender, std::uint16_t& key, TShiftState shift);
  void btn_CloseClick(TObject* sender);

 private:
  template <class T>
  T* Find(const char* name);

  TForm1Start FStart;
  // The system could not tell where the running executable is (its path is longer than the
  // kernel gives out, say), so there is no application folder to find the manual in.
  bool FExecutableUnknown = false;
};

extern TForm1* Form1;

// Every class the window description names: the layer's own, the skin's controls and TForm1.
// The program builds it where it starts and gives it to the application, whose forms read their
// descriptions with it.
TClassRegistry WindowClasses();

// A file built into the executable with the window description; empty when there is none.
std::span<const unsigned char> WindowResource(std::string_view name);
