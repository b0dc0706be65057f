// The window description: its syntax, the reader's errors, and writing a tree back.
#include <gtest/gtest.h>

#include "platform/core/application.h"
#include "platform/core/class_registry.h"
#include "platform/core/description_reader.h"
#include "platform/core/description_writer.h"
#include "platform/core/panel.h"
#include "platform/core/standard_classes.h"
#include "platform/testing/test_backend.h"
#include "window/Unit1.h"

namespace {

// The layer's own classes, as a description without the window's may name them.
TClassRegistry StandardClasses() {
  TClassRegistry classes;
  RegisterStandardClasses(classes);
  return classes;
}

TEST(DescriptionSyntax, ReadsValuesOfEveryKind) {
  const auto d = ParseDescription(
      "object F: TForm\n"
      "  A = -12\n"
      "  B = 'it''s'#13'x'\n"
      "  C = [akLeft, akTop]\n"
      "  D = []\n"
      "  E = asset('a b.bmp')\n"
      "  F.G = True // a comment\n"
      "  object P: TPanel\n"
      "  end\n"
      "end\n",
      "t");
  // The nested panel is counted among the children, not here, so six settings remain.
  ASSERT_EQ(d.properties.size(), 6u);
  EXPECT_EQ(d.properties[0].value, TPropertyValue::Int(-12));
  // A doubled quote stands for one quote, and #13 joins the quoted pieces on either side of it
  // into a single string.
  EXPECT_EQ(d.properties[1].value, TPropertyValue::Str("it's\rx"));
  EXPECT_EQ(d.properties[2].value, TPropertyValue::Items({"akLeft", "akTop"}));
  EXPECT_EQ(d.properties[3].value, TPropertyValue::Items({}));
  EXPECT_EQ(d.properties[4].value, TPropertyValue::AssetRef("a b.bmp"));
  // A dotted name stays one flat name; parsing does not split it into an object and its setting.
  EXPECT_EQ(d.properties[5].name, "F.G");
  ASSERT_EQ(d.children.size(), 1u);
  EXPECT_EQ(d.children[0].className, "TPanel");
  // Writing it out and reading it again gives the same tree.
  const auto again = ParseDescription(FormatDescription(d), "t2");
  // The trees are compared through their written form, so a value that changed on the way through
  // the text would show up as a difference.
  EXPECT_EQ(FormatDescription(again), FormatDescription(d));
}

TEST(DescriptionSyntax, FaultsNameTheSourceAndLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "t:1: expected \"object\""},
      {"object F: TForm\n  A = \n", "t:3: expected a value"},
      {"object F: TForm\n  A = 'open\nend\n", "t:2: unterminated string"},
      {"object F TForm\nend", "t:1: expected ':'"},
      {"object F: TForm\nend\nend", "t:3: text after the last \"end\""},
      {"object F: TForm\n  A = 99999999999999999999\nend", "t:2: bad number"},
      {"object F: TForm\n  A = #0\nend", "t:2: bad character code"},
      {"object F: TForm\n  A = [x y]\nend", "t:2: expected ',' or ']'"},
  };
  for (const auto& c : cases) {
    try {
      ParseDescription(c.text, "t");
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const EReadError& e) {
      // rfind with position 0 matches only at the start, so each case fixes the source, the line
      // and the opening words, while the message may go on after them.
      EXPECT_EQ(e.Message().rfind(c.message, 0), 0u) << e.Message();
    }
  }
}

TEST(DescriptionSyntax, DeepNestingIsRefusedNotOverflowingTheStack) {
  std::string text;
  // No object is ever closed, so an EReadError is due in any case; what matters is that it arrives
  // as an exception before 100000 levels of nesting can exhaust the stack and end the test
  // process.
  for (int i = 0; i < 100000; ++i) text += "object A: TPanel\n";
  EXPECT_THROW(ParseDescription(text, "deep"), EReadError);
}

TEST(DescriptionReader, FaultsInSettingsAndClasses) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"object F: TForm\n  Bogus = 1\nend", "t:2: \"Bogus\" is not a setting of TForm"},
      {"object F: TForm\n  object X: TNoSuch\n  end\nend", "t:2: unknown class \"TNoSuch\""},
      {"object F: TForm\n  KeyPreview = 1\nend", "t:2: F.KeyPreview: expected True or False"},
      {"object F: TForm\n  OnShow = Missing\nend", "t:2: F.OnShow: no handler \"Missing\""},
      {"object F: TForm\n  Position = poNowhere\nend", "t:2: F.Position: expected one of"},
      {"object F: TForm\n  object P: TPanel\n  end\n  object P: TPanel\n  end\nend",
       "t:4: a second object named \"P\""},
      {"object F: TForm\n  object P: TPanel\n    Anchors = [akUp]\n  end\nend",
       "t:3: P.Anchors: unknown set element \"akUp\""},
      // A number beyond a 32-bit setting is refused rather than wrapped to another value.
      {"object F: TForm\n  object P: TPanel\n    Width = 4294967396\n  end\nend",
       "t:3: P.Width: number out of range"},
      {"object F: TForm\n  Font.Height = -2147483649\nend",
       "t:2: F.Font.Height: number out of range"},
  };
  for (const auto& c : cases) {
    // Each case gets its own backend, application and form, since a failed read may leave settings
    // or controls behind that would disturb the next case, such as a panel already named P.
    TestBackend backend;
    TApplication app(backend, {"x"});
    auto* form = new TForm(&app, app.FormEnvironment());
    try {
      // The out-of-range cases would look plausible if wrapped to 32 bits: 4294967396 is 2^32 +
      // 100 and would become a width of 100, and -2147483649 is one below the smallest value and
      // would become 2147483647.
      ReadDescription(*form, c.text, "t", StandardClasses());
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message().rfind(c.message, 0), 0u) << e.Message();
    }
  }
}

TEST(DescriptionReader, CreatesParentsBeforeChildrenInOrderAndWiresHandlers) {
  TestBackend backend;
  TApplication app(backend, {"x"});
  auto* form = new TForm(&app, app.FormEnvironment());
  int shows = 0;
  // The handler has to be registered before the description is read, because the reader looks up
  // the name in "OnShow = Shown" and reports an unknown one as an error.
  form->RegisterHandler("Shown", TNotifyEvent([&](TObject*) { ++shows; }));
  ReadDescription(*form,
                  "object F: TForm\n"
                  "  OnShow = Shown\n"
                  "  object A: TPanel\n"
                  "    object A1: TPanel\n    end\n"
                  "  end\n"
                  "  object B: TPanel\n    Visible = False\n  end\n"
                  "end\n",
                  "t", StandardClasses());
  // A1 belongs to A, so the form itself has two controls although three panels were read.
  ASSERT_EQ(form->ControlCount(), 2);
  EXPECT_EQ(form->Controls(0)->Name(), "A");
  EXPECT_EQ(form->Controls(1)->Name(), "B");
  EXPECT_FALSE(form->Controls(1)->Visible());
  auto* a = dynamic_cast<TPanel*>(form->Controls(0));
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->ControlCount(), 1);
  EXPECT_EQ(a->Controls(0)->Owner(), form);  // the form owns every control of its description
  form->Show();
  EXPECT_EQ(shows, 1);
}

TEST(DescriptionWriter, WritingTheMainWindowBackGivesEveryStoredSetting) {
  TestBackend backend;
  const TClassRegistry classes = WindowClasses();
  TApplication app(backend, {"manual-viewer"}, &classes);
  TForm1* form = nullptr;
  app.CreateForm(form);
  // The parser is given a view into these bytes, so they are kept in a variable rather than passed
  // as a temporary.
  const auto text = WindowResource("Unit1.dfm");
  const TObjectDesc stored = ParseDescription(
      std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), "Unit1.dfm");
  // The stored bounds are the designer's layout, where the hidden strips are shown; lay the live
  // tree out the same way, and check the strips' visibility on its own.
  form->Panel_Top->SetVisible(true);
  form->Panel2->SetVisible(true);
  const TObjectDesc written = WriteDescription(*form, "TForm1", classes);
  // Every setting the description stores comes back with its value.
  std::function<void(const TObjectDesc&, const TObjectDesc&)> compare = [&](const TObjectDesc& s,
                                                                            const TObjectDesc& w) {
    // The walk goes through both trees in step and starts from the stored one, so a setting that
    // only the writer produces is not reported.
    EXPECT_EQ(s.name, w.name);
    EXPECT_EQ(s.className, w.className);
    for (const auto& p : s.properties) {
      // Both strips were made visible above just for the layout, so their Visible value cannot
      // match the stored one here; the second write below covers it.
      if (p.name == "Visible" && (s.name == "Panel_Top" || s.name == "Panel2")) continue;
      // Settings are matched by name, so the writer may put them in another order than the stored
      // text.
      auto it = std::find_if(w.properties.begin(), w.properties.end(),
                             [&](const TPropertyDesc& q) { return q.name == p.name; });
      if (it == w.properties.end()) {
        // Ordinal settings at their declared default are left out by the writer.
        const TPropInfo* info = classes.FindProp(s.className, p.name);
        // A failed ASSERT leaves only this call of the lambda: the rest of this object and its
        // children are skipped, while the caller goes on with the next sibling.
        ASSERT_NE(info, nullptr) << s.name << "." << p.name;
        // An absent setting is accepted only if its class declares a default and the stored value
        // equals it; anything else means the writer lost it.
        EXPECT_TRUE(info->def && *info->def == p.value) << s.name << "." << p.name;
        continue;
      }
      EXPECT_EQ(FormatValue(it->value), FormatValue(p.value)) << s.name << "." << p.name;
    }
    // Children are paired by position, so the counts must agree before the loop indexes into the
    // written list.
    ASSERT_EQ(s.children.size(), w.children.size()) << s.name;
    for (std::size_t i = 0; i < s.children.size(); ++i) compare(s.children[i], w.children[i]);
  };
  compare(stored, written);
  // The strips are hidden again for a second write, which shows that Visible follows the live
  // control.
  form->Panel_Top->SetVisible(false);
  form->Panel2->SetVisible(false);
  const TObjectDesc hidden = WriteDescription(*form, "TForm1", classes);
  for (const auto& strip : hidden.children) {
    if (strip.name != "Panel_Top" && strip.name != "Panel2") continue;
    auto it = std::find_if(strip.properties.begin(), strip.properties.end(),
                           [](const TPropertyDesc& q) { return q.name == "Visible"; });
    // A hidden strip must have its Visible setting written out, and the iterator has to be checked
    // before it is dereferenced below.
    ASSERT_NE(it, strip.properties.end()) << strip.name;
    // False is held as a bare name, not as a string, so a quoted 'False' would not compare equal.
    EXPECT_EQ(it->value, TPropertyValue::Name("False"));
  }
}

}  // namespace
