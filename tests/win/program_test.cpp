// blattkopf.exe worked from outside as a user works it: each case starts the program on its own
// pair of automation servers over the demo session, and checks what the screen shows and what
// the simulated SolidWorks behind the server holds afterwards. What the screen must show is
// taken from the same procedures run in this process on the same session and workbook.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "com/cad.h"
#include "com/dispatch.h"
#include "com/windows_system.h"
#include "com/world.h"
#include "core/compare/frm_bk_vergleich.h"
#include "core/fits/frm_bk_passung.h"
#include "core/titleblock/frm_bk_info.h"
#include "core/workbook/check.h"
#include "front/binding.h"
#include "user.h"

namespace bk::wintest {
namespace {

using namespace std::chrono_literals;

const front::Layout& kMain = front::infoLayout();
const front::Layout& kFits = front::fitsLayout();
const front::Layout& kRevisions = front::revisionsLayout();
const front::Layout& kCompare = front::compareLayout();

// The procedures in this process, on the session and workbook the program works on, with this
// machine's regional settings as the program has them.
struct Reference {
  test::LocalOffice office;
  Reference() {
    com::WindowsSystem windows;
    office.system.date = windows.today();
    office.system.format = windows.numberFormat();
  }
};

// What a window's bound inputs show, by name.
std::map<std::string, std::string> screenTexts(Session& s, const front::Layout& layout,
                                               const front::Bindings& bindings) {
  std::map<std::string, std::string> texts;
  for (const front::Bound& b : bindings) {
    if (!std::holds_alternative<CheckBox*>(b.control)) texts[b.name] = s.text(layout, b.name);
  }
  return texts;
}

std::map<std::string, std::string> controlTexts(const front::Bindings& bindings) {
  std::map<std::string, std::string> texts;
  for (const front::Bound& b : bindings) {
    if (auto* t = std::get_if<TextBox*>(&b.control)) texts[b.name] = (*t)->text;
    if (auto* c = std::get_if<ComboBox*>(&b.control)) texts[b.name] = (*c)->text;
  }
  return texts;
}

std::vector<std::pair<std::string, std::string>> titlesAndTexts(const std::vector<Box>& boxes) {
  std::vector<std::pair<std::string, std::string>> result;
  for (const Box& b : boxes) result.emplace_back(b.title, b.text);
  return result;
}

// The simulated SolidWorks behind the server, asked over COM as the program asks it.
class Behind {
 public:
  Behind() : app_(cad_.attach()) {}
  std::shared_ptr<cad::Document> active() { return app_->ActiveDoc(); }
  std::shared_ptr<cad::Document> model(const std::string& path) { return app_->OpenDoc(path, 1); }

 private:
  com::CadConnector cad_;
  std::shared_ptr<cad::Application> app_;
};

using Program = ::testing::Test;

TEST_F(Program, StartsOnTheDemoDrawingWithItsValuesAndTheNoticesOfTheStart) {
  Reference reference;
  FrmBkInfo expected(reference.office.platform);
  expected.Form_Load();

  Session s;
  s.start();
  std::cout << "[ figure ] start to the main window: " << s.startTime().count() << " ms\n";
  EXPECT_EQ(titlesAndTexts(s.startBoxes()), reference.office.toolkit.shown);
  s.waitAlone(kMain);
  EXPECT_EQ(screenTexts(s, kMain, front::bindings(expected)),
            controlTexts(front::bindings(expected)));
  EXPECT_EQ(s.text(kMain, "txtBkAktDok"), "Zeichnung ( Z )");
  EXPECT_EQ(s.text(kMain, "txtBkBenennung"), "Welle");
  EXPECT_TRUE(s.checked(kMain, "chkGenProp"));
  EXPECT_TRUE(s.checked(kMain, "chkRebuild"));
  // The lists come from the workbook beside the program.
  EXPECT_EQ(s.items(kMain, "cmbBKWerkstoff"), expected.cmbBKWerkstoff.items);
  EXPECT_FALSE(expected.cmbBKWerkstoff.items.empty());
}

// With nothing open in SolidWorks the two notices come before the window, which then shows
// every list filled and no document.
TEST_F(Program, StartsWithNoDocumentOpenAfterItsTwoNotices) {
  const std::string none = scratchFile(
      "session.json",
      R"({"format": "blattkopf-session", "version": 1, "application": {"visible": true},)"
      R"( "documents": []})");
  test::LocalOffice office(none);
  com::WindowsSystem windows;
  office.system.date = windows.today();
  office.system.format = windows.numberFormat();
  FrmBkInfo expected(office.platform);
  expected.Form_Load();
  ASSERT_EQ(office.toolkit.shown,
            (test::Meldungen{{"Information", "Es ist keine Zeichnung aktiv"},
                             {"Information", "Kein SolidWorks Dokument geöffnet"}}));

  Session s({.swServer = {}, .session = none});
  s.start();
  EXPECT_EQ(titlesAndTexts(s.startBoxes()), office.toolkit.shown);
  s.waitAlone(kMain);
  EXPECT_EQ(s.text(kMain, "txtBkAktDok"), "");
  EXPECT_EQ(screenTexts(s, kMain, front::bindings(expected)),
            controlTexts(front::bindings(expected)));
  EXPECT_EQ(s.items(kMain, "cmbBKWerkstoff"), expected.cmbBKWerkstoff.items);
  EXPECT_FALSE(expected.cmbBKWerkstoff.items.empty());
  EXPECT_EQ(s.text(kMain, "cmbBKWerkstoff"), "");
}

TEST_F(Program, EnterWritesTheDrawingAndItsModelWithTheTextsAsTyped) {
  Session s;
  s.start();
  const std::vector<std::string> werkstoffe = s.items(kMain, "cmbBKWerkstoff");
  ASSERT_FALSE(werkstoffe.empty());
  // The start of a listed entry, in other case: a drop-down box must not complete it.
  const std::string typed = "Neu " + werkstoffe.front().substr(0, 2);
  s.type(kMain, "txtBkBenennung", "Welle geändert");
  s.type(kMain, "cmbBKWerkstoff", typed);
  s.type(kMain, "cmbBkModellierer", "Ä. Öztürk");
  EXPECT_EQ(s.text(kMain, "cmbBKWerkstoff"), typed);
  s.enter(kMain, "txtBkZeichnungsnummer");
  const std::vector<Box> boxes = s.answerUntil("Die Daten wurden eingetragen");
  EXPECT_EQ(boxes.back().title, "Information");
  for (const Box& b : boxes) {
    EXPECT_NE(b.title, "Fehler") << b.text;
  }
  s.waitAlone(kMain);

  Behind sw;
  auto drawing = sw.active();
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->GetPathName(), test::kWelleZng);
  EXPECT_EQ(drawing->CustomInfo("Benennung"), "Welle geändert");
  EXPECT_EQ(drawing->CustomInfo("Werkstoff"), typed);
  EXPECT_EQ(drawing->CustomInfo("modelliert von"), "Ä. Öztürk");
  auto model = sw.model(test::kWellePrt);
  ASSERT_NE(model, nullptr);
  const std::string konfiguration = s.text(kMain, "txtBkAktKonf");
  const std::string bezeichnung = model->GetConfigurationCount() > 1
                                      ? model->CustomInfo2(konfiguration, "Bezeichnung")
                                      : model->CustomInfo("Bezeichnung");
  EXPECT_EQ(bezeichnung, "Welle geändert");
}

TEST_F(Program, TypingLimitsHoldForTypingOnlyAndComboBoxesKeepWhatIsTyped) {
  Session s;
  s.start();
  s.type(kMain, "txtBkStück", "1234567890");
  EXPECT_EQ(s.text(kMain, "txtBkStück"), "123456");
  // A text the program sets stays whole.
  s.setText(kMain, "txtBkBenennung", std::string(30, 'W'));
  EXPECT_EQ(s.text(kMain, "txtBkBenennung"), std::string(30, 'W'));

  for (const char* combo : {"cmbBkOberfläche", "cmbBKLieferant", "cmbBkKonstrukteurgepr"}) {
    const auto entries = s.items(kMain, combo);
    ASSERT_FALSE(entries.empty()) << combo;
    for (const std::string& typed : {entries.front().substr(0, 1), entries.back()}) {
      s.type(kMain, combo, typed);
      EXPECT_EQ(s.text(kMain, combo), typed) << combo;
    }
  }
}

TEST_F(Program, FitsAreSearchedWrittenAndEachMoveLeavesOneWindow) {
  Session s;
  s.start();
  s.press(kMain, "Passungen");
  s.waitAlone(kFits);

  s.press(kFits, "cmdBkPassuchen");
  const std::vector<Box> boxes = s.answerUntil("Für folgende Passungen sind keine Textfelder frei");
  EXPECT_EQ(boxes.back().title, "Blattkopf");

  Reference reference;
  FrmBkPassung expected(reference.office.platform);
  expected.Form_Load();
  reference.office.toolkit.shown.clear();
  expected.Passung_suchen();
  EXPECT_EQ(titlesAndTexts(boxes), reference.office.toolkit.shown);
  EXPECT_EQ(screenTexts(s, kFits, front::bindings(expected)),
            controlTexts(front::bindings(expected)));
  const std::string paßmaß1 = s.text(kFits, "txtBkPaßmaß1");
  ASSERT_FALSE(paßmaß1.empty());

  s.press(kFits, "cmdBkPasEintrag");
  s.waitAlone(kMain);
  {
    Behind sw;
    auto drawing = sw.active();
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->CustomInfo("Paßmaß1"), paßmaß1);
    EXPECT_EQ(drawing->CustomInfo("Passung1"), s.text(kFits, "cmbBkPassung1"));
  }

  s.press(kMain, "Änderungen");
  s.waitAlone(kRevisions);
  s.press(kRevisions, "Zurück");
  s.waitAlone(kMain);
  // Shown again, the fits window shows the rows it held.
  s.press(kMain, "Passungen");
  s.waitAlone(kFits);
  EXPECT_EQ(s.text(kFits, "txtBkPaßmaß1"), paßmaß1);
  s.enter(kFits, "txtBkPaßmaß2");  // Enter: back without writing
  s.waitAlone(kMain);
}

// "Vergleichen" shows the main window, the drawing and its model side by side, as the same
// compare in this process shows them, and "Zurück" leaves it. "Rückgängig" then puts drawing
// and model back as they were before the last write, and the main window shows them again.
TEST_F(Program, CompareShowsTheDocumentsAndUndoTakesTheLastWriteBack) {
  Reference reference;
  FrmBkInfo info(reference.office.platform);
  info.Form_Load();
  FrmBkVergleich expected(reference.office.platform);
  reference.office.toolkit.shown.clear();
  ASSERT_TRUE(expected.Vergleichen(info));

  Session s;
  s.start();
  s.press(kMain, "cmdBkVergleichen");
  s.waitAlone(kCompare);
  EXPECT_EQ(screenTexts(s, kCompare, front::bindings(expected)),
            controlTexts(front::bindings(expected)));
  EXPECT_EQ(s.text(kCompare, "txtVglFenster2"), "Welle");
  EXPECT_NE(s.text(kCompare, "txtVglBefund"), "");
  s.press(kCompare, "Zurück");
  s.waitAlone(kMain);

  Behind sw;
  const std::string konfiguration = s.text(kMain, "txtBkAktKonf");
  auto bezeichnung = [&] {
    auto model = sw.model(test::kWellePrt);
    if (!model) return std::string("(kein Modell)");
    return model->GetConfigurationCount() > 1 ? model->CustomInfo2(konfiguration, "Bezeichnung")
                                              : model->CustomInfo("Bezeichnung");
  };
  const std::string modelBefore = bezeichnung();
  s.type(kMain, "txtBkBenennung", "Welle neu");
  s.enter(kMain, "txtBkBenennung");
  for (const Box& b : s.answerUntil("Die Daten wurden eingetragen")) {
    EXPECT_NE(b.title, "Fehler") << b.text;
  }
  s.waitAlone(kMain);
  ASSERT_NE(sw.active(), nullptr);
  ASSERT_EQ(sw.active()->CustomInfo("Benennung"), "Welle neu");
  ASSERT_EQ(bezeichnung(), "Welle neu");

  s.press(kMain, "cmdBkRückgängig");
  const std::vector<Box> boxes = s.answerUntil("Rückgängig gemacht: ");
  ASSERT_EQ(boxes.size(), 1u) << boxes.front().text;
  EXPECT_EQ(boxes.back().title, "Information");
  s.waitAlone(kMain);
  ASSERT_NE(sw.active(), nullptr);
  EXPECT_EQ(sw.active()->GetPathName(), test::kWelleZng);
  EXPECT_EQ(sw.active()->CustomInfo("Benennung"), "Welle");
  EXPECT_EQ(bezeichnung(), modelBefore);
  EXPECT_EQ(s.text(kMain, "txtBkBenennung"), "Welle");

  // One level only: a second press finds nothing left to take back.
  s.press(kMain, "cmdBkRückgängig");
  const Box nothing = s.waitBox();
  EXPECT_EQ(nothing.text, "Es gibt nichts rückgängig zu machen.");
  s.answer(nothing);
}

TEST_F(Program, ACallTheServerRefusesGivesOneFehlerBoxAndTheProgramGoesOn) {
  Session s({.swServer = {"--fail", "EditRebuild"}, .session = {}});
  s.start();
  s.press(kMain, "cmdBkEintragen");
  const Box box = s.waitBox();
  EXPECT_EQ(box.title, "Fehler");
  EXPECT_NE(box.text.find("EditRebuild"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("abgebrochen"), std::string::npos) << box.text;
  s.answer(box);
  s.waitAlone(kMain);
  // The next box is that of the next command: the failure was told once.
  s.press(kMain, "cmdBkAuslesen");
  const Box next = s.waitBox();
  EXPECT_EQ(next.title, "Information");
  EXPECT_EQ(next.text, "Die Daten wurden ausgelesen");
  s.answer(next);
}

TEST_F(Program, OnlyBeendenEndsTheProgram) {
  Session s;
  s.start();
  HWND main = s.waitAlone(kMain);
  // The window manager's close request changes nothing: the program still answers afterwards.
  PostMessageW(main, WM_CLOSE, 0, 0);
  s.press(kMain, "cmdBkAuslesen");
  s.answer(s.waitBox());
  EXPECT_TRUE(IsWindowVisible(main));

  s.press(kMain, "cmdExit");
  DWORD code = 1;
  ASSERT_TRUE(s.program().ended(30s, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(IsWindow(main));
}

// Entering one of the listed inputs selects its whole text, by the mouse as by Tab; the others
// keep the caret where the system puts it, also when entered by Tab.
TEST_F(Program, EntrySelectsTheWholeTextOnlyInTheListedInputs) {
  Session s;
  s.start();
  s.waitAlone(kMain);
  const auto whole = [&](const std::string& name) {
    return std::pair<int, int>{0, static_cast<int>(wide(s.text(kMain, name)).size())};
  };
  for (const char* name : {"txtBkBenennung", "cmbBkModellierer", "txtBkGruppe"}) {
    ASSERT_GT(whole(name).second, 0) << name;
    s.click(kMain, name);
    EXPECT_TRUE(waitFor([&] { return s.selection(kMain, name) == whole(name); }, 10s)) << name;
  }
  // By Tab: from the input before each in the tab order.
  const struct {
    const char* from;
    const char* to;
    bool selectsAll;
  } tabs[] = {{"cmbBKLieferant", "txtBkBqsKürzel", false},
              {"txtBkBqsKürzel", "cmbBKBQS", true},
              {"cmbBkOberfläche", "txtBkStück", true}};
  for (const auto& t : tabs) {
    ASSERT_GT(whole(t.to).second, 0) << t.to;
    s.click(kMain, t.from);
    ASSERT_TRUE(waitFor([&] { return s.focused() == s.control(kMain, t.from); }, 10s)) << t.from;
    s.tab();
    ASSERT_TRUE(waitFor([&] { return s.focused() == s.control(kMain, t.to); }, 10s)) << t.to;
    if (t.selectsAll) {
      EXPECT_TRUE(waitFor([&] { return s.selection(kMain, t.to) == whole(t.to); }, 10s)) << t.to;
    } else {
      Sleep(300);  // time for a selection that must not come
      EXPECT_NE(s.selection(kMain, t.to), whole(t.to)) << t.to;
    }
  }
}

// `blattkopf.exe --mappe-pruefen <Mappe>` checks a workbook through Excel, without a window: its
// report and exit status are those of the same check in this process on the file itself.
TEST_F(Program, ChecksAWorkbookFromTheCommandLineWithoutAWindow) {
  // No window, so nothing that the screen's scale could change: once is enough.
  if (screenDpi() != 96) GTEST_SKIP() << "checked at 96 dpi";
  Session servers;
  const std::string program = "\"" + windowsPath(BK_PROGRAM) + "\" " + mappe::kPrüfenOption;
  const std::string path = windowsPath(BK_XLS_FIXTURES "/one_fault_of_each_kind.xls");
  test::FileWorkbooks workbooks;
  com::WindowsSystem system;
  std::ostringstream out, err;
  ASSERT_EQ(mappe::mappePrüfenBefehl({path}, workbooks, system, out, err), 1) << err.str();

  const Ran ran = runToEnd(program + " \"" + path + "\"", 120s);
  EXPECT_EQ(ran.status, 1u) << ran.err;
  // Written in text mode, as Windows programs write: line ends CR LF.
  std::string report = ran.out;
  std::erase(report, '\r');
  EXPECT_EQ(report, out.str());
  EXPECT_EQ(ran.err, "");

  // A file that is no workbook: status 2 and the reason on standard error, no report.
  const Ran broken =
      runToEnd(program + " \"" + windowsPath(BK_XLS_FIXTURES "/not_ole2.xls") + "\"", 120s);
  EXPECT_EQ(broken.status, 2u);
  EXPECT_EQ(broken.out, "");
  EXPECT_NE(broken.err, "");
}

// A screen reader on Windows names an input by the static text just above it in the window
// order, which is the order of creation: each label must come right before the input it names,
// and an input the window shows no label for gets an invisible one with its accessible name.
TEST_F(Program, EachInputFollowsItsLabelOrAnInvisibleOneInTheWindowOrder) {
  Session s;
  s.start();
  auto check = [&](const front::Layout& layout) {
    ASSERT_NE(s.waitAlone(layout), nullptr);
    int labelled = 0, named = 0;
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
      const front::Control& input = layout.controls[i];
      if (!input.isInput()) continue;
      HWND previous = GetWindow(s.control(layout, input.name), GW_HWNDPREV);
      wchar_t cls[16]{};
      GetClassNameW(previous, cls, 16);
      ASSERT_EQ(_wcsicmp(cls, L"Static"), 0) << input.name << " folgt auf " << utf8(cls);
      if (i > 0 && layout.controls[i - 1].kind == front::Kind::Label) {
        const front::Control& before = layout.controls[i - 1];
        EXPECT_EQ(previous, s.control(layout, before.name)) << input.name;
        EXPECT_EQ(GetDlgCtrlID(previous), layout.controlId(before.name)) << input.name;
        ++labelled;
      } else {
        // No label on the screen: an invisible one with the input's accessible name, which
        // takes no number of the window's controls.
        wchar_t text[200]{};
        GetWindowTextW(previous, text, 200);
        EXPECT_EQ(utf8(text), input.accessibleName) << input.name;
        EXPECT_FALSE(IsWindowVisible(previous)) << input.name;
        EXPECT_EQ(GetDlgCtrlID(previous), 0xFFFF) << input.name;
        ++named;
      }
    }
    EXPECT_GT(labelled, 0) << layout.name;
    std::cout << "[ figure ] " << layout.name << ": " << labelled << " inputs after their label, "
              << named << " named by an invisible one\n";
  };
  check(kMain);
  s.press(kMain, "Passungen");
  check(kFits);
  s.press(kFits, "Zurück");
  s.waitAlone(kMain);
  s.press(kMain, "Änderungen");
  check(kRevisions);
  s.press(kRevisions, "Zurück");
  s.waitAlone(kMain);
  s.press(kMain, "cmdBkVergleichen");
  check(kCompare);
}

// At 144 dpi every edge lies 1.5 times as far from the window's corner as at 96, to the
// nearest pixel, so that controls touching at 96 dpi still touch.
TEST_F(Program, ControlsAreLaidOutForTheScreensDotsPerInch) {
  const int dpi = screenDpi();
  std::cout << "[ figure ] screen: " << dpi << " dpi\n";
  // The Wine step sets the scale; a run that silently stayed at 96 would prove nothing.
  if (const char* expected = std::getenv("BK_EXPECT_DPI")) {
    ASSERT_EQ(dpi, std::atoi(expected));
  }
  const auto px = [dpi](int length) { return static_cast<int>(std::lround(length * dpi / 96.0)); };
  Session s;
  s.start();
  auto check = [&](const front::Layout& layout) {
    HWND top = s.waitAlone(layout);
    ASSERT_NE(top, nullptr);
    RECT client{};
    GetClientRect(top, &client);
    EXPECT_EQ(client.right, px(layout.width)) << layout.name;
    EXPECT_EQ(client.bottom, px(layout.height)) << layout.name;
    for (const front::Control& c : layout.controls) {
      const RECT got = s.placeOf(layout, c.name);
      EXPECT_EQ(got.left, px(c.rect.x)) << c.name;
      EXPECT_EQ(got.top, px(c.rect.y)) << c.name;
      EXPECT_EQ(got.right, px(c.rect.x + c.rect.width)) << c.name;
      if (c.kind != front::Kind::ComboBox) {
        EXPECT_EQ(got.bottom, px(c.rect.y + c.rect.height)) << c.name;
      } else {
        // A combo box's field is as high as its font needs, which scales with the screen.
        EXPECT_NEAR(got.bottom - got.top, px(c.rect.height), px(3)) << c.name;
      }
    }
  };
  check(kMain);
  s.press(kMain, "Passungen");
  check(kFits);
  s.press(kFits, "Zurück");
  s.waitAlone(kMain);
  s.press(kMain, "Änderungen");
  check(kRevisions);
  s.press(kRevisions, "Zurück");
  s.waitAlone(kMain);
  s.press(kMain, "cmdBkVergleichen");
  check(kCompare);
  s.press(kCompare, "Zurück");
  s.waitAlone(kMain);
}

}  // namespace
}  // namespace bk::wintest
