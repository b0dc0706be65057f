// The window description reader under any text. The text is parsed and written back, which must
// give text that parses to the same description; then it is read into a form on the recording
// backend as the main window's own description is, with the same handlers and built-in pictures to
// name. A form that reads cleanly is written back, shown and painted; the form and all it made
// are then destroyed. A fault in the text is a clean EReadError (or another of the layer's own
// errors, such as a named picture that is no bitmap), never a crash, a foreign exception or a leak.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/core/application.h"
#include "platform/core/class_registry.h"
#include "platform/core/description.h"
#include "platform/core/description_reader.h"
#include "platform/core/description_writer.h"
#include "platform/core/exceptions.h"
#include "platform/core/form.h"
#include "platform/testing/test_backend.h"
#include "window/Unit1.h"

namespace fuzz {

// A form with a handler of every kind under the names the main window registers, so events in the
// text can be wired as they are in the real description.
class DescriptionFuzzForm : public TForm {
 public:
  DescriptionFuzzForm(TComponent* owner, TFormEnvironment environment)
      : TForm(owner, std::move(environment)) {
    const TNotifyEvent notify = [](TObject*) {};
    for (const char* name : {"FormCreate", "FormShow", "btn_CloseClick"})
      RegisterHandler(name, notify);
    RegisterHandler("FormKeyDown", TKeyEvent([](TObject*, std::uint16_t&, TShiftState) {}));
    RegisterHandler("ControlMouseDown",
                    TMouseEvent([](TObject*, TMouseButton, TShiftState, int, int) {}));
    RegisterHandler("ControlMouseMove", TMouseMoveEvent([](TObject*, TShiftState, int, int) {}));
  }
};

// Writing a parsed description back must give text that reads as the same description.
inline void CheckWrittenBack(const TObjectDesc& parsed) {
  const std::string written = FormatDescription(parsed);
  std::string rewritten;
  try {
    rewritten = FormatDescription(ParseDescription(written, "written.dfm"));
  } catch (const EReadError&) {
    Require(false, "a written description parses");
  }
  Require(rewritten == written, "a written description parses to the same description");
}

// Painting allocates the whole client area, so only forms of a size a screen could show are shown.
constexpr int kLargestShownSide = 2048;

inline void RunDescriptionInput(std::span<const std::uint8_t> data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  try {
    CheckWrittenBack(ParseDescription(text, "fuzz.dfm"));
  } catch (const EReadError&) {
    return;  // reading would stop at the same fault
  }

  static const TClassRegistry classes = WindowClasses();
  TestBackend backend;
  TApplication app(backend, {"manual-viewer"}, &classes);
  auto* form = new DescriptionFuzzForm(&app, app.FormEnvironment());
  try {
    ReadDescription(*form, text, "fuzz.dfm", classes, WindowResource);
  } catch (const Exception&) {
    return;  // the application frees the half-read form and everything it made
  }
  (void)FormatDescription(WriteDescription(*form, form->DescriptionClass(), classes));
  if (form->Width() > 0 && form->Height() > 0 && form->Width() <= kLargestShownSide &&
      form->Height() <= kLargestShownSide) {
    form->Show();
    backend.LastWindow()->Paint();
    Require(backend.messageBoxes.empty(), "a form that reads cleanly shows and paints cleanly");
  }
}

}  // namespace fuzz
