// The application object: title, the main form, the message loop, termination and the default
// handling of errors that escape event handlers.
#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/component.h"
#include "platform/core/form.h"

// Arguments as one command-line string, as TApplication::CommandLine makes it (see there), for
// the rules that read the command line before the application object exists.
std::string CommandLineOf(const std::vector<std::string>& args);

class TApplication : public TComponent {
 public:
  // The backend, and the classes the forms' descriptions name, must outlive the application
  // object. Without classes, a form that reads a description cannot be created.
  explicit TApplication(Backend& backend, std::vector<std::string> args = {},
                        const TClassRegistry* classes = nullptr);
  ~TApplication() override;

  Backend& GetBackend() const { return backend_; }
  // What the forms it creates are given: its backend, and its default error handling.
  TFormEnvironment FormEnvironment();
  // The start of the program's sequence. GTK and WebKit bring up what the thread needs when the
  // backend and the browser are made, so there is nothing to do here; the entry keeps the step.
  void Initialize() {}

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

  // Builds a form of class F owned by the application and runs its creation handler; the first
  // form created becomes the main form once its construction is complete. `more` goes to the
  // form's constructor after its environment: what the program gives its own form to start with.
  template <class F, class... More>
  void CreateForm(F*& reference, More&&... more) {
    auto* form = new F(this, FormEnvironment(), std::forward<More>(more)...);
    reference = form;
    form->DoCreate();
    if (!main_form_) main_form_ = form;
  }
  TCustomForm* MainForm() const { return main_form_; }

  // Shows the main form with the launcher's show state and runs the loop until a quit request.
  void Run();
  // Posts the quit request; the loop ends once the messages already waiting are handled.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // The process's arguments, its own name first.
  const std::vector<std::string>& Args() const { return args_; }
  // The arguments as one command-line string that splits back into one argument for each, its
  // own name first. Double quotes cannot be carried (the splitting reads every one as the start or
  // end of a quoted stretch and has no escape), so an argument's own double quotes act as that
  // and are dropped; what is left is wrapped in double quotes when it is empty or holds a
  // character from 1 to 32, and arguments are joined by single blanks. A name with nothing left
  // gives a line whose first argument comes out empty, after which nothing is read.
  std::string CommandLine() const { return CommandLineOf(args_); }
  std::string ExeName() const { return backend_.ExecutablePath(); }

  // A modal box with one OK button; an empty caption means the application title.
  void MessageBox(const std::string& text, const std::string& caption = {},
                  TMsgDlgType icon = TMsgDlgType::mtNone);
  // The default error handling: the message in the error box, the loop carries on.
  void ShowException(const std::string& message);
  // Reports the exception being handled; call only inside a catch block. Never throws.
  void HandleCurrentException(TObject* sender);

 private:
  Backend& backend_;
  std::vector<std::string> args_;
  const TClassRegistry* classes_;
  std::string title_;
  TCustomForm* main_form_ = nullptr;
  bool terminated_ = false;
};

// The one application object of the process, as the program's own event handlers reach it (the
// layer itself gives its forms what they need through TFormEnvironment).
extern TApplication* Application;

// How a show command of the launcher maps to a show state: 3 maximised, 7 minimised without
// activation, everything else normal.
TShowState ShowStateForCommand(int showCommand);

// The message the error box shows: a full stop is added unless the last character is "." or one
// with a lower code.
std::string ErrorBoxText(const std::string& message);
