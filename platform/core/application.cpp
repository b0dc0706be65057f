#include "platform/core/application.h"

#include "platform/core/exceptions.h"
#include "platform/core/form.h"

TApplication* Application = nullptr;

namespace {

std::string ProvisionalTitle(const std::vector<std::string>& args) {
  if (args.empty()) return {};
  std::string name = args.front();
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace

TApplication::TApplication(Backend& backend, std::vector<std::string> args,
                           const TClassRegistry* classes)
    : TComponent(nullptr), backend_(backend), args_(std::move(args)), classes_(classes) {
  title_ = ProvisionalTitle(args_);
  Application = this;
}

TApplication::~TApplication() {
  // Forms go while the global still points here, so their handlers can reach it.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  if (Application == this) Application = nullptr;
}

TFormEnvironment TApplication::FormEnvironment() {
  return {&backend_, [this](TObject* sender) { HandleCurrentException(sender); }, classes_,
          [this](const TCustomForm& form) {
            // Closing the main form ends the program; any other form only hides.
            if (&form != main_form_) return false;
            Terminate();
            return true;
          }};
}

void TApplication::Run() {
  if (main_form_ && !terminated_) main_form_->Show(backend_.LaunchShowState());
  backend_.RunLoop();
}

void TApplication::Terminate() {
  terminated_ = true;
  backend_.PostQuit();
}

std::string CommandLineOf(const std::vector<std::string>& args) {
  std::string line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    std::erase(a, '"');
    // "" is skipped where an argument begins, so an empty name would let the next argument take
    // its place; a lone quote at the end of the line is the one way a name comes out empty.
    if (i == 0 && a.empty()) return "\"\"\"";
    bool quote = a.empty();
    for (unsigned char ch : a)
      if (ch >= 1 && ch <= 32) quote = true;
    if (i > 0) line += ' ';
    line += quote ? "\"" + a + "\"" : a;
  }
  return line;
}

void TApplication::MessageBox(const std::string& text, const std::string& caption,
                              TMsgDlgType icon) {
  backend_.MessageBox({caption.empty() ? title_ : caption, text, icon});
}

std::string ErrorBoxText(const std::string& message) {
  if (message.empty() || static_cast<unsigned char>(message.back()) <= '.') return message;
  return message + ".";
}

void TApplication::ShowException(const std::string& message) {
  MessageBox(ErrorBoxText(message), title_, TMsgDlgType::mtError);
}

void TApplication::HandleCurrentException(TObject*) {
  try {
    try {
      throw;
    } catch (const std::exception& e) {
      ShowException(e.what());
    } catch (...) {
      ShowException("Unknown error");
    }
  } catch (...) {
    // The box itself failed; there is nowhere left to report it, and the loop must go on.
  }
}

TShowState ShowStateForCommand(int showCommand) {
  switch (showCommand) {
    case 3:
      return TShowState::Maximized;
    case 7:
      return TShowState::Minimized;
    default:
      return TShowState::Normal;
  }
}
