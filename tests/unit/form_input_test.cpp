// A form on the recording backend with a few plain controls: what it is given by what creates
// it, how it routes keys (key preview, Tab), the guards of its mouse routing against controls
// that go while it handles them, and the browser following its parents.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/exceptions.h"
#include "platform/core/form.h"
#include "platform/core/panel.h"
#include "platform/core/web_browser.h"
#include "platform/testing/test_backend.h"

namespace {

// An application with a shown 400 x 300 main form.
struct ShownForm {
  ShownForm() {
    app.CreateForm(form);
    form->SetBounds(0, 0, 400, 300);
    form->Show();
    window = backend.LastWindow();
  }
  TPanel* Panel(int left, int tabOrder) {
    auto* p = new TPanel(form);
    p->SetParent(form);
    p->SetBounds(left, 10, 50, 50);
    p->SetTabStop(true);
    p->SetTabOrder(tabOrder);
    return p;
  }
  TestBackend backend;
  TApplication app{backend, {"manual-viewer"}};
  TForm* form = nullptr;
  TestWindow* window = nullptr;
};

TEST(FormEnvironment, AFormWithoutABackendLaysOutButCannotShow) {
  TForm lone(nullptr);
  auto* panel = new TPanel(&lone);
  panel->SetParent(&lone);
  panel->SetAlign(alClient);
  lone.SetBounds(0, 0, 120, 80);
  EXPECT_EQ(panel->BoundsRect(), Bounds(0, 0, 120, 80));
  EXPECT_THROW(lone.Show(), EInvalidOperation);
  EXPECT_EQ(lone.Native(), nullptr);
}

TEST(FormEnvironment, HandlerErrorsGoToTheHandlerItWasGivenOrAreDropped) {
  TestBackend backend;
  std::vector<std::string> reported;
  const auto report = [&](TObject* sender) {
    try {
      throw;
    } catch (const Exception& e) {
      reported.push_back(e.Message() + (sender ? "" : " without sender"));
    }
  };
  TFormEnvironment reporting;
  reporting.backend = &backend;
  reporting.handleError = report;
  {
    TForm form(nullptr, reporting);
    form.OnShow = [](TObject*) { throw Exception("show failed"); };
    form.Show();
    EXPECT_TRUE(backend.LastWindow()->visible) << "the window still shows";
  }
  EXPECT_EQ(reported, std::vector<std::string>{"show failed"});
  EXPECT_TRUE(backend.messageBoxes.empty()) << "no application, no box";

  TFormEnvironment dropping;
  dropping.backend = &backend;
  TForm silent(nullptr, dropping);
  silent.OnShow = [](TObject*) { throw Exception("dropped"); };
  EXPECT_NO_THROW(silent.Show());
  EXPECT_EQ(reported.size(), 1u);
}

TEST(FormKeys, TheFormSeesAKeyFirstWithKeyPreviewOrWithoutAnActiveControl) {
  const struct {
    const char* name;
    bool keyPreview, activeControl;
    bool formSees;
  } cases[] = {
      {"focus on the window", false, false, true},
      {"focus on a control", false, true, false},
      {"focus on a control, key preview", true, true, true},
      {"focus on the window, key preview", true, false, true},
  };
  for (const auto& c : cases) {
    ShownForm f;
    TPanel* panel = f.Panel(10, 0);
    f.form->SetKeyPreview(c.keyPreview);
    if (c.activeControl) f.form->SetActiveControl(panel);
    int downs = 0, ups = 0;
    f.form->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { ++downs; };
    f.form->OnKeyUp = [&](TObject*, std::uint16_t&, TShiftState) { ++ups; };
    f.window->PressKey(vk::Escape);
    EXPECT_EQ(downs, c.formSees ? 1 : 0) << c.name;
    EXPECT_EQ(ups, c.formSees ? 1 : 0) << c.name;
  }
}

TEST(FormKeys, TabMovesTheFocusByTabOrderPastWhatCannotTakeIt) {
  ShownForm f;
  TPanel* second = f.Panel(10, 1);
  TPanel* first = f.Panel(70, 0);
  TPanel* hidden = f.Panel(130, 2);
  TPanel* third = f.Panel(190, 3);
  TPanel* disabled = f.Panel(250, 4);
  TPanel* noStop = f.Panel(310, 5);
  hidden->SetVisible(false);
  disabled->SetEnabled(false);
  noStop->SetTabStop(false);

  const std::vector<TWinControl*> expected{first, second, third, first};
  for (TWinControl* next : expected) {
    f.window->PressKey(vk::Tab);
    EXPECT_EQ(f.form->ActiveControl(), next) << "tab order " << next->TabOrder();
  }

  // A key handler that takes the Tab keeps the focus where it is.
  f.form->SetKeyPreview(true);
  f.form->OnKeyDown = [](TObject*, std::uint16_t& key, TShiftState) { key = 0; };
  f.window->PressKey(vk::Tab);
  EXPECT_EQ(f.form->ActiveControl(), first);
  // Other keys move nothing.
  f.form->OnKeyDown = nullptr;
  f.window->PressKey(vk::Escape);
  EXPECT_EQ(f.form->ActiveControl(), first);
}

// A windowless control that takes no capture, whose every instance lives in the same storage, so
// one made after another went has the address the form may still hold for the old one.
class RecycledControl : public TGraphicControl {
 public:
  explicit RecycledControl(TComponent* owner) : TGraphicControl(owner) {
    ExcludeStyle(csCaptureMouse);
  }
  static void* operator new(std::size_t size) {
    EXPECT_LE(size, sizeof(storage_));
    return storage_;
  }
  static void operator delete(void*) {}

 private:
  alignas(std::max_align_t) static inline unsigned char storage_[1024];
};

TEST(FormMouse, AClickHandlerThatFreesItsControlEndsTheReleaseThere) {
  ShownForm f;
  auto* doomed = new RecycledControl(f.form);
  doomed->SetParent(f.form);
  doomed->SetBounds(10, 10, 50, 50);
  std::vector<std::string> events;
  doomed->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) {
    events.push_back("up");
  };
  // The handler frees its control and puts another in the same storage, so a release that went
  // on to the old address would reach the newcomer.
  doomed->OnClick = [&](TObject*) {
    events.push_back("click");
    RecycledControl* self = doomed;
    TForm* form = f.form;
    std::vector<std::string>* log = &events;
    delete self;  // this handler's captures go with it; only the locals are used from here on
    auto* successor = new RecycledControl(form);
    successor->SetParent(form);
    successor->SetBounds(10, 10, 50, 50);
    successor->OnMouseUp = [log](TObject*, TMouseButton, TShiftState, int, int) {
      log->push_back("successor up");
    };
  };
  f.window->MouseDown(20, 20);
  f.window->MouseUp(20, 20);
  EXPECT_EQ(events, std::vector<std::string>{"click"}) << "the release ends with the freed control";
  EXPECT_FALSE(f.form->MouseCapture());
  EXPECT_TRUE(f.backend.messageBoxes.empty());

  // The form goes on routing to what is there now.
  f.window->MouseDown(20, 20);
  f.window->MouseUp(20, 20);
  EXPECT_EQ(events, (std::vector<std::string>{"click", "successor up"}));
  delete f.form->Controls(0);
}

TEST(FormMouse, APressedControlThatGoesIsForgotten) {
  ShownForm f;
  auto* pressed = new RecycledControl(f.form);
  pressed->SetParent(f.form);
  pressed->SetBounds(10, 10, 50, 50);
  f.window->MouseDown(20, 20);
  delete pressed;

  auto* successor = new RecycledControl(f.form);
  ASSERT_EQ(static_cast<void*>(successor), static_cast<void*>(pressed));
  successor->SetParent(f.form);
  successor->SetBounds(10, 10, 50, 50);
  int clicks = 0;
  successor->OnClick = [&](TObject*) { ++clicks; };
  f.window->MouseUp(20, 20);
  EXPECT_EQ(clicks, 0) << "a release without its press on this control is no click";
  delete successor;
}

TEST(FormBrowser, TheBrowserFollowsItsParentsVisibilityAndPlace) {
  ShownForm f;
  auto* outer = new TPanel(f.form);
  outer->SetParent(f.form);
  outer->SetBounds(20, 30, 200, 150);
  auto* inner = new TPanel(f.form);
  inner->SetParent(outer);
  inner->SetBounds(5, 6, 100, 80);
  auto* browser = new TWebBrowser(f.form);
  browser->SetParent(inner);
  browser->SetBounds(1, 2, 50, 40);
  ASSERT_EQ(f.window->browsers.size(), 1u);
  TestBrowser& native = *f.window->browsers[0];
  EXPECT_TRUE(native.visible);
  EXPECT_EQ(native.bounds, Bounds(26, 38, 50, 40));

  const struct {
    const char* name;
    TControl* hide;
  } cases[] = {{"its own parent", inner}, {"a parent further up", outer}, {"itself", browser}};
  for (const auto& c : cases) {
    c.hide->SetVisible(false);
    EXPECT_FALSE(native.visible) << c.name << " hidden";
    c.hide->SetVisible(true);
    EXPECT_TRUE(native.visible) << c.name << " shown again";
  }

  outer->SetLeft(40);
  EXPECT_EQ(native.bounds, Bounds(46, 38, 50, 40)) << "moved with a parent further up";
}

TEST(TestBackendLoop, NothingRunsBehindAHandledQuitAsOnTheDesktop) {
  for (bool pump : {false, true}) {
    TestBackend backend;
    std::vector<int> ran;
    backend.Post([&] { ran.push_back(1); });
    backend.PostQuit();
    backend.Post([&] { ran.push_back(2); });
    if (pump)
      backend.Pump();
    else
      backend.RunLoop();
    EXPECT_TRUE(backend.loopEnded) << pump;
    backend.Post([&] { ran.push_back(3); });
    backend.Pump();
    backend.RunLoop();
    EXPECT_EQ(ran, std::vector<int>{1}) << (pump ? "Pump" : "RunLoop");
  }
}

}  // namespace
