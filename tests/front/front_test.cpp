// The windows as data and the shell every front end shares: the descriptions hold together,
// every input is mirrored and every button does its work, the screens are moved before and
// after each procedure and before each message box, one failure gives one message, and one
// window is up at a time.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <variant>

#include "core/names.h"
#include "front/shell.h"
#include "integration/demo.h"

namespace bk::front {
namespace {

constexpr const char* kWelleZng = R"(C:\Konstruktion\Welle.SLDDRW)";

const Layout* const kLayouts[] = {&infoLayout(), &fitsLayout(), &revisionsLayout(),
                                  &compareLayout()};

TEST(Layouts, EveryControlHasAUniqueNameAndLiesInsideItsWindow) {
  for (const Layout* l : kLayouts) {
    SCOPED_TRACE(l->name);
    std::set<std::string> names;
    for (const Control& c : l->controls) {
      SCOPED_TRACE(c.name);
      EXPECT_TRUE(names.insert(c.name).second);
      EXPECT_GE(c.rect.x, 0);
      EXPECT_GE(c.rect.y, 0);
      EXPECT_GT(c.rect.width, 0);
      EXPECT_GT(c.rect.height, 0);
      EXPECT_LE(c.rect.x + c.rect.width, l->width);
      EXPECT_LE(c.rect.y + c.rect.height, l->height);
      if (c.kind == Kind::Label || c.kind == Kind::Button || c.kind == Kind::CheckBox) {
        EXPECT_FALSE(c.caption.empty());
      }
      if (c.takesFocus()) {
        EXPECT_FALSE(c.accessibleName.empty());
      }
      EXPECT_EQ(l->byId(l->controlId(c.name)), &c);
    }
    EXPECT_EQ(l->controlId("keinSolcherName"), 0);
    EXPECT_EQ(l->byId(kFirstControlId - 1), nullptr);
    const Control* enter = l->find(l->defaultButton);
    ASSERT_NE(enter, nullptr);
    EXPECT_EQ(enter->kind, Kind::Button);
  }
}

TEST(Layouts, NoTwoControlsThatTakeTheFocusOverlap) {
  auto overlap = [](const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
  };
  for (const Layout* l : kLayouts) {
    for (std::size_t i = 0; i < l->controls.size(); ++i) {
      for (std::size_t j = i + 1; j < l->controls.size(); ++j) {
        const Control& a = l->controls[i];
        const Control& b = l->controls[j];
        if (a.takesFocus() && b.takesFocus()) {
          EXPECT_FALSE(overlap(a.rect, b.rect)) << l->name << ": " << a.name << " / " << b.name;
        }
      }
    }
  }
}

// A screen reader names an input by the label created just before it.
TEST(Layouts, EachLabelStandsJustBeforeTheInputItNames) {
  for (const Layout* l : kLayouts) {
    for (std::size_t i = 0; i < l->controls.size(); ++i) {
      const Control& c = l->controls[i];
      if (!c.isInput()) continue;
      const Control* own = l->find("lbl" + c.name.substr(3));
      if (!own) continue;
      ASSERT_GT(i, 0u);
      EXPECT_EQ(l->controls[i - 1].name, own->name) << l->name << ": " << c.name;
    }
  }
  // Rows whose label is named otherwise than their input.
  const struct {
    const Layout* layout;
    const char* label;
    const char* input;
  } fälle[] = {
      {&infoLayout(), "lblBkAktDok", "txtBkAktDok"},
      {&fitsLayout(), "lblBkUAb2", "txtBkUab2"},
      {&revisionsLayout(), "lblBkIndexa", "txtBkÄnderung1"},
      {&revisionsLayout(), "lblBkIndexh", "txtBkÄnderung8"},
  };
  for (const auto& fall : fälle) {
    EXPECT_EQ(fall.layout->controlId(fall.label) + 1, fall.layout->controlId(fall.input))
        << fall.input;
  }
}

TEST(Layouts, TheMainWindowsFlagsAreThoseOfItsFields) {
  const Layout& l = infoLayout();
  std::set<std::string> selectAll, locked, limited;
  for (const Control& c : l.controls) {
    if (c.selectAll) selectAll.insert(c.name);
    if (c.locked) locked.insert(c.name);
    if (c.typingLimit) limited.insert(c.name + "=" + std::to_string(c.typingLimit));
  }
  EXPECT_EQ(selectAll,
            (std::set<std::string>{"txtBkBenennung", "txtBkZeichnungsnummer", "cmbBkModellierer",
                                   "cmbBkKonstrukteur", "txtBkDatum", "cmbBkOberfläche",
                                   "txtBkStück", "cmbBKWerkstoff", "txtBkRohmaße", "txtBkGruppe",
                                   "cmbBKLieferant", "cmbBKBQS", "txtBkBemerkung", "txtBkVolumen",
                                   "txtBkGewicht", "cmbBkMaßstab2", "cmbBkMaßstab3",
                                   "txtBkDatumgepr", "cmbBkKonstrukteurgepr"}));
  EXPECT_EQ(locked,
            (std::set<std::string>{"txtBKBlattgröße", "txtBkAktDok", "txtBkAktMod", "txtBkAktKonf",
                                   "txtBkMaßstab1", "txtBkVolumen", "txtBkGewicht"}));
  EXPECT_EQ(limited, (std::set<std::string>{"txtBkBenennung=25", "txtBkZeichnungsnummer=15",
                                            "txtBkStück=6"}));
  EXPECT_TRUE(l.find("txtBkAktDok")->centred);
  EXPECT_TRUE(l.find("txtBKBlattgröße")->centred);
  const Control& headline = *l.find("lblBkÜberschrift");
  EXPECT_TRUE(headline.red && headline.centred && headline.wrap);
  EXPECT_STREQ(headline.font.family, "Tahoma");
  EXPECT_EQ(headline.font.points, 14.25);
  EXPECT_TRUE(headline.font.bold && headline.font.italic);
  const Control& exit = *l.find("cmdExit");
  EXPECT_STREQ(exit.font.family, "MS Sans Serif");
  EXPECT_EQ(exit.font.points, 13.5);
  EXPECT_TRUE(exit.font.bold && exit.shadowBack);
}

TEST(Layouts, SideWindowsSelectTheirTextBoxesAndNoFitCombo) {
  for (const Control& c : fitsLayout().controls) {
    if (c.kind == Kind::TextBox) {
      EXPECT_TRUE(c.selectAll) << c.name;
    }
    if (c.kind == Kind::ComboBox) {
      EXPECT_FALSE(c.selectAll) << c.name;
    }
  }
  for (const Control& c : revisionsLayout().controls) {
    if (c.isInput()) {
      EXPECT_TRUE(c.selectAll) << c.name;
    }
  }
}

TEST(Layouts, ScalingMovesEdgesSoThatTouchingControlsStillTouch) {
  EXPECT_EQ(scaled(Rect{8, 4, 783, 50}, 96), (Rect{8, 4, 783, 50}));
  EXPECT_EQ(scaled(Rect{8, 4, 783, 50}, 144), (Rect{12, 6, 1175, 75}));
  // 15 · 1.25 = 18.75 and 25 · 1.25 = 31.25: the right edge 40 · 1.25 = 50 stays exact.
  EXPECT_EQ(scaled(Rect{15, 0, 25, 10}, 120), (Rect{19, 0, 31, 13}));
  EXPECT_EQ(scaled(799, 144), 1199);
}

TEST(Layouts, TypingMayNotGrowAProgramTextButMayShortenIt) {
  EXPECT_EQ(typingCeiling(0, 40), 0);
  EXPECT_EQ(typingCeiling(25, 0), 25);
  EXPECT_EQ(typingCeiling(25, 25), 25);
  EXPECT_EQ(typingCeiling(25, 31), 31);
}

// ---- the shell, on a front end of the test's own

using State = std::variant<std::string, std::pair<std::string, std::vector<std::string>>, bool>;

// A window kept in memory: what the user would see and type.
class MemoryScreen : public Screen {
 public:
  MemoryScreen(const Layout& layout, const Bindings& bindings, std::vector<std::string>& events)
      : layout(layout), bindings(bindings), events(events) {
    toScreen();
    events.clear();
  }
  void toControls() override {
    events.push_back(layout.name + ": toControls");
    for (const Bound& b : bindings) {
      const State& s = shown.at(b.name);
      std::visit(
          [&](auto* control) {
            using C = std::decay_t<decltype(*control)>;
            if constexpr (std::is_same_v<C, TextBox>) control->text = std::get<std::string>(s);
            if constexpr (std::is_same_v<C, ComboBox>) {
              control->text = std::get<1>(s).first;
              control->items = std::get<1>(s).second;
            }
            if constexpr (std::is_same_v<C, CheckBox>) control->checked = std::get<bool>(s);
          },
          b.control);
    }
  }
  void toScreen() override {
    events.push_back(layout.name + ": toScreen");
    for (const Bound& b : bindings) {
      std::visit(
          [&](auto* control) {
            using C = std::decay_t<decltype(*control)>;
            if constexpr (std::is_same_v<C, TextBox>) shown[b.name] = control->text;
            if constexpr (std::is_same_v<C, ComboBox>) {
              shown[b.name] = std::pair{control->text, control->items};
            }
            if constexpr (std::is_same_v<C, CheckBox>) shown[b.name] = control->checked;
          },
          b.control);
    }
  }
  void show() override { up = true; }
  void hide() override { up = false; }

  std::string text(const std::string& name) const {
    const State& s = shown.at(name);
    if (auto* t = std::get_if<std::string>(&s)) return *t;
    return std::get<1>(s).first;
  }
  void type(const std::string& name, const std::string& text) {
    State& s = shown.at(name);
    if (auto* t = std::get_if<std::string>(&s)) {
      *t = text;
    } else {
      std::get<1>(s).first = text;
    }
  }

  const Layout& layout;
  Bindings bindings;
  std::vector<std::string>& events;
  std::map<std::string, State> shown;
  bool up = false;
};

class MemorySkin : public Skin {
 public:
  std::unique_ptr<Screen> open(const Layout& layout, const Bindings& bindings) override {
    auto screen = std::make_unique<MemoryScreen>(layout, bindings, events);
    screens[layout.window] = screen.get();
    opened.push_back(layout.name);
    return screen;
  }
  void quit() override { ++quits; }

  std::map<WindowId, MemoryScreen*> screens;
  std::vector<std::string> opened;
  std::vector<std::string> events;
  int quits = 0;
};

// Records each box with what the main window showed at that moment.
class WatchingToolkit : public Toolkit {
 public:
  void messageBox(const std::string& title, const std::string& text) override {
    shown.emplace_back(title, text);
    if (watch) watch();
  }
  test::Meldungen shown;
  std::function<void()> watch;
};

class ShellTest : public ::testing::Test {
 protected:
  test::Demo demo;
  WatchingToolkit toolkit;
  MemorySkin skin;
  Platform outside{demo.connector, demo.workbooks, toolkit, demo.system};
  Shell shell{outside, skin};

  MemoryScreen& screen(WindowId w) { return *skin.screens.at(w); }
  std::vector<WindowId> up() {
    std::vector<WindowId> ids;
    for (auto& [id, s] : skin.screens) {
      if (s->up) ids.push_back(id);
    }
    return ids;
  }
};

TEST_F(ShellTest, EveryInputAndCheckBoxOfEveryLayoutIsMirroredAndNothingElse) {
  shell.start();
  shell.showFits();
  shell.showRevisions();
  for (auto& [id, s] : skin.screens) {
    std::set<std::string> described, bound;
    for (const Control& c : s->layout.controls) {
      if (c.isInput() || c.kind == Kind::CheckBox) described.insert(c.name);
    }
    for (const Bound& b : s->bindings) {
      bound.insert(b.name);
      const Control* c = s->layout.find(b.name);
      ASSERT_NE(c, nullptr) << b.name;
      const Kind expected = std::holds_alternative<TextBox*>(b.control)    ? Kind::TextBox
                            : std::holds_alternative<ComboBox*>(b.control) ? Kind::ComboBox
                                                                           : Kind::CheckBox;
      EXPECT_EQ(c->kind, expected) << b.name;
    }
    EXPECT_EQ(described, bound) << s->layout.name;
  }
  // Names and members agree where a mix-up would go unseen by the kinds.
  const Bindings b = bindings(shell.info());
  EXPECT_EQ(std::get<TextBox*>(find(b, "txtBkBenennung")->control), &shell.info().txtBkBenennung);
  EXPECT_EQ(std::get<TextBox*>(find(b, "txtBkBqsKürzel")->control), &shell.info().txtBkBqsKürzel);
  EXPECT_EQ(std::get<ComboBox*>(find(b, "cmbBKBQS")->control), &shell.info().cmbBKBQS);
  EXPECT_EQ(std::get<ComboBox*>(find(b, "cmbBkMaßstab3")->control), &shell.info().cmbBkMaßstab3);
  EXPECT_EQ(std::get<TextBox*>(find(b, "txtBkGewicht")->control), &shell.info().txtBkGewicht);
  EXPECT_EQ(std::get<TextBox*>(find(bindings(*shell.passung()), "txtBkUab2")->control),
            &shell.passung()->txtBkUAb[1]);
}

// The member bound under a name, if it is a control of that kind.
template <typename C>
const C* gebunden(const Bindings& b, const std::string& name) {
  const Bound* bound = find(b, name);
  if (!bound) return nullptr;
  auto* const* control = std::get_if<C*>(&bound->control);
  return control ? *control : nullptr;
}

std::set<std::string> namenDer(const Layout& l, Kind kind) {
  std::set<std::string> namen;
  for (const Control& c : l.controls) {
    if (c.kind == kind) namen.insert(c.name);
  }
  return namen;
}

std::set<std::string> menge(std::vector<std::string> namen) {
  return {namen.begin(), namen.end()};
}

// Each name the office's windows are known by, typed out, bound to the member the procedures
// read and set, so that what a user types into "txtBkRohmaße" is what gets written as
// "Rohmaße".
TEST_F(ShellTest, EveryControlIsBoundUnderItsOwnNameToItsOwnMember) {
  shell.start();
  shell.showFits();
  shell.showRevisions();
  FrmBkInfo& w = shell.info();
  const Bindings info = bindings(w);
  std::set<std::string> eingaben = menge(test::kInfoWeitereEingaben);
  for (const auto& n : test::titelblockNamen()) {
    eingaben.insert(n.name);
    std::visit(
        [&](auto member) {
          using C = std::decay_t<decltype(w.*member)>;
          EXPECT_EQ(gebunden<C>(info, n.name), &(w.*member)) << n.name;
        },
        n.control);
  }
  EXPECT_EQ(gebunden<ComboBox>(info, "cmbBKBQS"), &w.cmbBKBQS);
  EXPECT_EQ(gebunden<TextBox>(info, "txtBkAktDok"), &w.txtBkAktDok);
  EXPECT_EQ(gebunden<TextBox>(info, "txtBkAktMod"), &w.txtBkAktMod);
  EXPECT_EQ(gebunden<TextBox>(info, "txtBkAktKonf"), &w.txtBkAktKonf);
  EXPECT_EQ(gebunden<TextBox>(info, "txtBkMaßstab1"), &w.txtBkMaßstab1);
  EXPECT_EQ(gebunden<CheckBox>(info, "chkGenProp"), &w.chkGenProp);
  EXPECT_EQ(gebunden<CheckBox>(info, "chkRebuild"), &w.chkRebuild);
  std::set<std::string> gebundeneNamen;
  for (const Bound& b : info) gebundeneNamen.insert(b.name);
  EXPECT_EQ(gebundeneNamen, eingaben);
  const std::set<std::string> knöpfe = namenDer(infoLayout(), Kind::Button);
  for (const auto& knopf : test::kInfoKnöpfe) EXPECT_EQ(knöpfe.count(knopf), 1u) << knopf;

  FrmBkPassung& f = *shell.passung();
  const Bindings passung = bindings(f);
  for (int k = 1; k <= 8; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const auto& namen = test::kPassungsControls;
    EXPECT_EQ(gebunden<TextBox>(passung, namen[i * 4]), &f.txtBkPaßmaß[i]) << namen[i * 4];
    EXPECT_EQ(gebunden<ComboBox>(passung, namen[i * 4 + 1]), &f.cmbBkPassung[i]) << k;
    EXPECT_EQ(gebunden<TextBox>(passung, namen[i * 4 + 2]), &f.txtBkOAb[i]) << k;
    EXPECT_EQ(gebunden<TextBox>(passung, namen[i * 4 + 3]), &f.txtBkUAb[i]) << namen[i * 4 + 3];
  }
  EXPECT_EQ(gebunden<CheckBox>(passung, test::kPassungsKontrollkästchen), &f.chkGenPropPas);
  EXPECT_EQ(passung.size(), test::kPassungsControls.size() + 1);
  EXPECT_EQ(namenDer(fitsLayout(), Kind::Button), menge(test::kPassungsKnöpfe));

  FrmBkÄnderungen& ä = *shell.änderungen();
  const Bindings änderung = bindings(ä);
  for (std::size_t i = 0; i < 8; ++i) {
    const auto& namen = test::kÄnderungsControls;
    EXPECT_EQ(gebunden<TextBox>(änderung, namen[i]), &ä.txtBkÄnderung[i]) << namen[i];
    EXPECT_EQ(gebunden<TextBox>(änderung, namen[8 + i]), &ä.txtBkDatum[i]) << namen[8 + i];
    EXPECT_EQ(gebunden<ComboBox>(änderung, namen[16 + i]), &ä.cmbBkÄnderungsName[i])
        << namen[16 + i];
  }
  EXPECT_EQ(gebunden<CheckBox>(änderung, test::kÄnderungsKontrollkästchen), &ä.chkGenPropÄnd);
  EXPECT_EQ(änderung.size(), test::kÄnderungsControls.size() + 1);
  EXPECT_EQ(namenDer(revisionsLayout(), Kind::Button), menge(test::kÄnderungsKnöpfe));
}

TEST_F(ShellTest, StartReadsTheDemoDrawingBeforeTheMainWindowShows) {
  bool upDuringLoad = true;
  toolkit.watch = [&] { upDuringLoad = upDuringLoad && screen(WindowId::Info).up; };
  shell.start();
  EXPECT_EQ(up(), std::vector{WindowId::Info});
  EXPECT_EQ(shell.visible(), &infoLayout());
  EXPECT_EQ(screen(WindowId::Info).text("txtBkAktDok"), "Zeichnung ( Z )");
  EXPECT_EQ(screen(WindowId::Info).text("txtBkBenennung"), "Welle");
  if (!toolkit.shown.empty()) {
    EXPECT_FALSE(upDuringLoad);
  }
}

TEST_F(ShellTest, TypedTextsReachTheProcedureAndItsResultIsOnScreenBeforeItsMessage) {
  shell.start();
  toolkit.shown.clear();
  MemoryScreen& main = screen(WindowId::Info);
  main.type("txtBkBenennung", "Welle neu");
  std::string shownAtMessage;
  toolkit.watch = [&] { shownAtMessage = main.text("txtBkVolumen"); };
  main.type("txtBkVolumen", "veraltet");
  skin.events.clear();
  ASSERT_TRUE(shell.press(WindowId::Info, "cmdBkEintragenBeenden"));
  EXPECT_EQ(toolkit.shown.back(),
            (std::pair<std::string, std::string>{"Information", "Die Daten wurden eingetragen"}));
  EXPECT_EQ(demo.session.findByPath(kWelleZng)->properties.value("Benennung"), "Welle neu");
  // The screen was brought up to date before the box: the procedure's own texts stood there.
  EXPECT_NE(shownAtMessage, "veraltet");
  ASSERT_GE(skin.events.size(), 3u);
  EXPECT_EQ(skin.events.front(), "frmBkInfo: toControls");
  EXPECT_EQ(skin.events.back(), "frmBkInfo: toScreen");
}

TEST_F(ShellTest, AFailedCallGivesOneMessageAndTheToolGoesOn) {
  shell.start();
  toolkit.shown.clear();
  demo.session.inject(sim::Fault("EditRebuild", {}, 0, "Zugriff verweigert"));
  shell.press(WindowId::Info, "cmdBkEintragen");
  ASSERT_EQ(toolkit.shown.size(), 1u) << toolkit.shown.back().second;
  EXPECT_EQ(toolkit.shown[0].first, "Fehler");
  EXPECT_NE(toolkit.shown[0].second.find("Zugriff verweigert"), std::string::npos);
  EXPECT_NE(toolkit.shown[0].second.find("abgebrochen"), std::string::npos);
  EXPECT_EQ(up(), std::vector{WindowId::Info});

  demo.session.clearFaults();
  toolkit.shown.clear();
  shell.press(WindowId::Info, "cmdBkAuslesen");
  EXPECT_EQ(toolkit.shown.back().second, "Die Daten wurden ausgelesen");
}

// Only a command that writes into documents may say that what it wrote stays written.
TEST_F(ShellTest, AFailureSpeaksOfWhatStaysWrittenOnlyForACommandThatWrites) {
  shell.start();
  shell.showFits();
  shell.showRevisions();
  shell.backFromRevisions();
  demo.session.inject(sim::Fault("attach", {}, 0));
  const struct {
    WindowId window;
    const char* button;
    bool schreibt;
  } fälle[] = {
      {WindowId::Info, "cmdBkEintragenBeenden", true}, {WindowId::Info, "cmdBkEintragen", true},
      {WindowId::Info, "cmdBkDichte", true},           {WindowId::Info, "cmdBkAuslesen", false},
      {WindowId::Info, "cmdBkTabAktual", false},       {WindowId::Info, "cmdBkVolumen", false},
      {WindowId::Fits, "cmdBkPassuchen", false},       {WindowId::Fits, "cmdBkPasEintrag", true},
      {WindowId::Revisions, "cmdBkÄndEintrag", true},
  };
  for (const auto& fall : fälle) {
    SCOPED_TRACE(fall.button);
    toolkit.shown.clear();
    ASSERT_TRUE(shell.press(fall.window, fall.button));
    ASSERT_EQ(toolkit.shown.size(), 1u);
    const std::string& text = toolkit.shown[0].second;
    EXPECT_EQ(toolkit.shown[0].first, "Fehler");
    EXPECT_NE(text.find("SolidWorks ist nicht erreichbar"), std::string::npos) << text;
    EXPECT_NE(text.find("Der Befehl wurde an dieser Stelle abgebrochen."), std::string::npos);
    EXPECT_EQ(text.find("bleibt eingetragen") != std::string::npos, fall.schreibt) << text;
  }
}

TEST_F(ShellTest, EachMoveLeavesExactlyOneWindowUpAndASideWindowOpensOnce) {
  shell.start();
  const struct {
    const char* open;
    WindowId side;
    const char* back;
  } fälle[] = {
      {"Passungen", WindowId::Fits, "Zurück"},
      {"Passungen", WindowId::Fits, "cmdBkPasEintrag"},
      {"Änderungen", WindowId::Revisions, "Zurück"},
      {"Änderungen", WindowId::Revisions, "cmdBkÄndEintrag"},
  };
  for (const auto& fall : fälle) {
    SCOPED_TRACE(std::string(fall.open) + " / " + fall.back);
    ASSERT_TRUE(shell.press(WindowId::Info, fall.open));
    EXPECT_EQ(up(), std::vector{fall.side});
    EXPECT_EQ(shell.visible(), &layout(fall.side));
    ASSERT_TRUE(shell.press(fall.side, fall.back));
    EXPECT_EQ(up(), std::vector{WindowId::Info});
  }
  EXPECT_EQ(skin.opened,
            (std::vector<std::string>{"frmBkInfo", "frmBkPassung", "frmBkÄnderungen"}));
}

TEST_F(ShellTest, AWriteThatFailsStaysInItsSideWindow) {
  shell.start();
  shell.press(WindowId::Info, "Änderungen");
  toolkit.shown.clear();
  demo.session.inject(sim::Fault("EditRebuild", {}, 0));
  shell.press(WindowId::Revisions, "cmdBkÄndEintrag");
  ASSERT_EQ(toolkit.shown.size(), 1u);
  EXPECT_EQ(toolkit.shown[0].first, "Fehler");
  EXPECT_EQ(up(), std::vector{WindowId::Revisions});
}

// The compare window shows at every press that finds a document, compared afresh, and only
// then; "Zurück" leaves it.
TEST_F(ShellTest, VergleichenShowsTheCompareWindowOnlyWithSomethingToCompare) {
  shell.start();
  screen(WindowId::Info).type("txtBkStück", "99");
  ASSERT_TRUE(shell.press(WindowId::Info, "cmdBkVergleichen"));
  EXPECT_EQ(up(), std::vector{WindowId::Compare});
  EXPECT_EQ(screen(WindowId::Compare).text("txtVglFenster8"), "99");
  EXPECT_EQ(screen(WindowId::Compare).text("txtVglDokument2"), "Welle");
  EXPECT_NE(screen(WindowId::Compare).text("txtVglAbweichung8"), "");
  ASSERT_TRUE(shell.press(WindowId::Compare, "Zurück"));
  EXPECT_EQ(up(), std::vector{WindowId::Info});

  // A failed call: its one message, and the window stays away.
  demo.session.inject(sim::Fault("ReferencedDocument"));
  toolkit.shown.clear();
  shell.press(WindowId::Info, "cmdBkVergleichen");
  ASSERT_EQ(toolkit.shown.size(), 1u);
  EXPECT_EQ(toolkit.shown[0].first, "Fehler");
  EXPECT_NE(toolkit.shown[0].second.find("»ReferencedDocument«"), std::string::npos)
      << toolkit.shown[0].second;
  EXPECT_EQ(up(), std::vector{WindowId::Info});

  demo.session.clearDocuments();
  toolkit.shown.clear();
  shell.press(WindowId::Info, "cmdBkVergleichen");
  EXPECT_EQ(toolkit.shown, (test::Meldungen{{"Information", "Kein SolidWorks Dokument geöffnet"}}));
  EXPECT_EQ(up(), std::vector{WindowId::Info});
}

// The side windows' writes land in the main window's record: "Rückgängig" there takes the
// revisions window's write back.
TEST_F(ShellTest, UndoInTheMainWindowTakesBackASideWindowsWrite) {
  shell.start();
  const auto zeichnung = demo.session.findByPath(kWelleZng);
  const sim::Properties vorher = zeichnung->properties;
  shell.press(WindowId::Info, "Änderungen");
  screen(WindowId::Revisions).type("txtBkÄnderung1", "neu gezeichnet");
  shell.press(WindowId::Revisions, "cmdBkÄndEintrag");
  ASSERT_EQ(zeichnung->properties.value("Änderung1"), "neu gezeichnet");
  toolkit.shown.clear();
  shell.press(WindowId::Info, "cmdBkRückgängig");
  EXPECT_EQ(zeichnung->properties.value("Änderung1"), vorher.value("Änderung1"));
  EXPECT_EQ(zeichnung->properties.names().size(), vorher.names().size());
  ASSERT_EQ(toolkit.shown.size(), 1u);
  EXPECT_EQ(toolkit.shown[0].second.rfind("Rückgängig gemacht: »Änderungen eintragen«.", 0), 0u)
      << toolkit.shown[0].second;
}

TEST_F(ShellTest, EveryButtonOfEveryLayoutHasItsWork) {
  shell.start();
  shell.showFits();
  shell.showRevisions();
  shell.backFromRevisions();
  for (const Layout* l : kLayouts) {
    for (const Control& c : l->controls) {
      if (c.kind != Kind::Button) continue;
      SCOPED_TRACE(l->name + ": " + c.name);
      toolkit.shown.clear();
      EXPECT_TRUE(shell.press(l->window, c.name));
      // None of them may end in the failure message on the demo session; the table's editor
      // is the one outside program, and this machine may have none.
      if (c.name == "cmdBKTabbearb") continue;
      for (const auto& [title, text] : toolkit.shown) EXPECT_NE(title, "Fehler") << text;
    }
  }
  EXPECT_EQ(skin.quits, 1);
  EXPECT_FALSE(shell.press(WindowId::Info, "Zurück"));
  EXPECT_FALSE(shell.press(WindowId::Fits, "cmdBkAktual9"));
  EXPECT_FALSE(shell.press(WindowId::Fits, "cmdBkAktual1x"));
}

TEST_F(ShellTest, ExitOnlyAsksTheFrontEndToQuit) {
  shell.start();
  const auto journal = demo.session.journal().size();
  toolkit.shown.clear();
  EXPECT_TRUE(shell.press(WindowId::Info, "cmdExit"));
  EXPECT_EQ(skin.quits, 1);
  EXPECT_TRUE(toolkit.shown.empty());
  EXPECT_EQ(demo.session.journal().size(), journal);
}

}  // namespace
}  // namespace bk::front
