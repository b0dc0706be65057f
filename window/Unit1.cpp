/*
 * Builds the main window from a description embedded in the executable and runs it until it
 * closes. The constructor registers handlers under their names, reads the description, then binds
 * the control pointers by component name. The creation handler records the application folder,
 * which the show handler needs when it sends the browser to the start page; a topic from the
 * launch takes that page's place. Escape and the close button share one path that ends the
 * application.
 */
#include "window/Unit1.h"

#include "controls/skin_classes.h"
#include "platform/core/application.h"
#include "platform/core/class_registry.h"
#include "platform/core/description_reader.h"
#include "platform/core/exceptions.h"
#include "platform/core/graphics/icon_file.h"
#include "platform/core/standard_classes.h"
#include "platform/core/translate.h"
#include "reader/manual.h"
#include "window/startup.h"
#include "window_files.h"

TForm1* Form1 = nullptr;

std::span<const unsigned char> WindowResource(std::string_view name) {
  return window_files_find(name);
}

TClassRegistry WindowClasses() {
  TClassRegistry classes;
  RegisterStandardClasses(classes);
  RegisterSkinClasses(classes);
  classes.Register({"TForm1", "TForm", nullptr, {}});
  return classes;
}

template <class T>
T* TForm1::Find(const char* name) {
  // The cast gives null both for a missing component and for one of another class, so a single
  // check covers both.
  auto* found = dynamic_cast<T*>(FindComponent(name));
  if (!found) throw EReadError(std::string("Unit1.dfm: no ") + name + " of the expected class");
  return found;
}

TForm1::TForm1(TComponent* owner, TFormEnvironment environment, TForm1Start start)
    : TForm(owner, std::move(environment)), FStart(std::move(start)) {
  // Registered ahead of ReadDescription, so the names are in place when the description is read.
  // The lambdas capture this and must not outlive the form.
  RegisterHandler("FormCreate", TNotifyEvent([this](TObject* s) { FormCreate(s); }));
  RegisterHandler("FormShow", TNotifyEvent([this](TObject* s) { FormShow(s); }));
  RegisterHandler("FormKeyDown", TKeyEvent([this](TObject* s, std::uint16_t& k, TShiftState sh) {
                    FormKeyDown(s, k, sh);
                  }));
  RegisterHandler("btn_CloseClick", TNotifyEvent([this](TObject* s) { btn_CloseClick(s); }));

  // Classes() is dereferenced in the read below, so a null table has to stop construction here.
  if (Classes() == nullptr) throw EReadError("Unit1.dfm: no classes to read it with");
  const auto text = WindowResource("Unit1.dfm");
  ReadDescription(*this, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                  "Unit1.dfm", *Classes(), WindowResource);
  // These lookups need the components that ReadDescription creates. Find throws instead of
  // returning null, so renaming a control in the description alone makes construction fail.
  Panel1 = Find<TPanel>("Panel1");
  WB1 = Find<TWebBrowser>("WB1");
  Panel_Top = Find<TPanel>("Panel_Top");
  Panel_Top_R = Find<TPanel>("Panel_Top_R");
  Vornimg_caption_R = Find<TVornImageForm>("Vornimg_caption_R");
  btn_Close = Find<TOrganicShapeButton>("btn_Close");
  Panel_Top_M = Find<TPanel>("Panel_Top_M");
  img_Caption_M = Find<TImage>("img_Caption_M");
  lbl_Caption = Find<TCoolLabel>("lbl_Caption");
  VornImg_Caption_M = Find<TVornImageForm>("VornImg_Caption_M");
  Panel_Top_L = Find<TPanel>("Panel_Top_L");
  Vornimg_caption_L = Find<TVornImageForm>("Vornimg_caption_L");
  Panel2 = Find<TPanel>("Panel2");
  img_right = Find<TImage>("img_right");
  img_left = Find<TImage>("img_left");
  SetIcon(ReadIconImages(WindowResource("app.ico"), "app.ico"));
}

void TForm1::FormCreate(TObject*) {
  if (FStart.launch.ShowsCredits()) Application->MessageBox(kCreditsMessage);
  const std::string executable = Application->ExeName();
  // An empty path is only noted here; FormShow raises the error.
  FExecutableUnknown = executable.empty();
  AppFolder = ApplicationFolderOf(executable);
}

void TForm1::FormShow(TObject*) {
  // Without the executable's own path the page's location would be a relative one the browser
  // cannot take; the reader is told what went wrong instead.
  if (FExecutableUnknown)
    throw ENavigationError(
        Tr("The program's own location could not be read, so its manual "
           "cannot be found"));
  // A topic on the command line takes the start page's place; the browser's shell resolves it
  // within the manual (reader/topic.h).
  if (!FStart.launch.topic.empty()) {
    // Both "/about intro" and plain "intro" arrive here with the topic "intro".
    WB1->OpenTopic(FStart.launch.topic);
    return;
  }
  // The page beside the application folder: the manual's start page within its Help folder.
  const std::string page =
      FStart.manual != nullptr ? FStart.manual->StartPage() : std::string(kHelpPage);
  // AppFolder already ends in "/", as in "/opt/app/", so a separator is added only before the
  // page.
  WB1->Navigate(AppFolder + std::string(kHelpFolderName) + "/" + page);
}

void TForm1::FormKeyDown(TObject* sender, std::uint16_t& key, TShiftState) {
  if (key == vk::Escape) btn_CloseClick(sender);
}

void TForm1::btn_CloseClick(TObject*) { Application->Terminate(); }
