#include "win/screen.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "com/dispatch.h"

namespace bk::win {

namespace {

// The number dialogs give a static text that no code addresses.
constexpr int kUnnamedStatic = 0xFFFF;

std::wstring wide(const std::string& utf8) {
  return com::wide(utf8);
}

std::wstring textOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  const int n = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(n, 0)));
  return text;
}

// The edit field inside a drop-down combo box.
HWND editOf(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  return GetComboBoxInfo(combo, &info) ? info.hwndItem : nullptr;
}

HFONT makeFont(const front::Font& font, int dpi) {
  const int height = -static_cast<int>(std::lround(font.points * dpi / 72.0));
  return CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, wide(font.family).c_str());
}

// A caption broken into lines of at most `room` pixels in the font selected into `dc`, after a
// space or a slash. The buttons break their captions themselves: the system's own breaking
// (Wine's at least) leaves lines far shorter than the button, and a third line falls out of it.
std::wstring wrapped(HDC dc, const std::wstring& caption, int room) {
  const auto width = [dc](const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  };
  const auto trimmed = [](std::wstring text) {
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
  };
  std::wstring result;
  std::wstring line;
  std::size_t start = 0;
  while (start < caption.size()) {
    std::size_t end = caption.find_first_of(L" /", start);
    end = end == std::wstring::npos ? caption.size() : end + 1;
    const std::wstring piece = caption.substr(start, end - start);
    if (!line.empty() && width(trimmed(line + piece)) > room) {
      result += trimmed(line) + L"\r\n";
      line.clear();
    }
    line += piece;
    start = end;
  }
  return result + trimmed(line);
}

constexpr DWORD kWindowStyle = WS_CAPTION | WS_CLIPCHILDREN;  // no system menu: no close box
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;
// How far a combo box's list drops below its field, at 96 dpi.
constexpr int kListHeight = 160;

// Which inputs the subclass procedure watches, and whether they select all on entry.
constexpr UINT_PTR kSelectsAll = 1;
constexpr UINT_PTR kKeepsSelection = 2;

}  // namespace

int dpiOf(HWND window) {
  const UINT dpi = window ? GetDpiForWindow(window) : 0;
  if (dpi) return static_cast<int>(dpi);
  HDC screen = GetDC(nullptr);
  const int system = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return system > 0 ? system : 96;
}

// ---- the screen

Screen::Screen(Skin& skin, const front::Layout& layout, const front::Bindings& bindings)
    : skin_(skin), layout_(layout), bindings_(bindings) {
  const std::wstring caption = wide(layout.caption);
  window_ = CreateWindowExW(kWindowExStyle, Skin::windowClass(), caption.c_str(), kWindowStyle,
                            CW_USEDEFAULT, CW_USEDEFAULT, layout.width, layout.height, nullptr,
                            nullptr, skin.instance(), this);
  if (!window_)
    throw std::runtime_error("Das Fenster »" + layout.caption + "« lässt sich nicht anlegen");
  toolTips_ =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                      WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, skin.instance(), nullptr);
  createChildren();
  place(dpiOf(window_));
  toScreen();
}

Screen::~Screen() {
  skin_.forget(this);
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  for (HFONT f : {formFont_, headlineFont_, exitFont_}) {
    if (f) DeleteObject(f);
  }
}

void Screen::createChildren() {
  children_.reserve(layout_.controls.size());
  const front::Control* previous = nullptr;
  for (const front::Control& c : layout_.controls) {
    // A screen reader names an input by the static text just before it; where the window shows
    // none, an invisible one carries the input's accessible name.
    if (c.isInput() && (!previous || previous->kind != front::Kind::Label) &&
        !c.accessibleName.empty()) {
      CreateWindowExW(0, L"STATIC", wide(c.accessibleName).c_str(), WS_CHILD | SS_NOPREFIX,
                      c.rect.x, c.rect.y, 0, 0, window_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kUnnamedStatic)),
                      skin_.instance(), nullptr);
    }
    previous = &c;
    Child child;
    child.control = &c;
    child.bound = front::find(bindings_, c.name);
    const std::wstring caption = wide(c.caption);
    const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout_.controlId(c.name)));
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    const wchar_t* cls = L"STATIC";
    switch (c.kind) {
      case front::Kind::Label:
        style |= SS_NOPREFIX;
        if (c.wrap) {
          style |= c.centred ? SS_CENTER : SS_LEFT;
        } else {
          style |= (c.centred ? SS_CENTER : SS_LEFTNOWORDWRAP) | SS_CENTERIMAGE;
        }
        break;
      case front::Kind::TextBox:
        cls = L"EDIT";
        exStyle = WS_EX_CLIENTEDGE;
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        if (c.locked) style |= ES_READONLY;
        if (c.centred) style |= ES_CENTER;
        break;
      case front::Kind::ComboBox:
        // A drop-down box: any text may be typed, and nothing completes it.
        cls = L"COMBOBOX";
        style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
        break;
      case front::Kind::Button:
        cls = L"BUTTON";
        style |= WS_TABSTOP | BS_MULTILINE;
        if (c.shadowBack) {
          style |= BS_OWNERDRAW;
        } else {
          style |= c.name == layout_.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        }
        break;
      case front::Kind::CheckBox:
        cls = L"BUTTON";
        style |= WS_TABSTOP | BS_AUTOCHECKBOX;
        break;
    }
    child.hwnd =
        CreateWindowExW(exStyle, cls, caption.c_str(), style, c.rect.x, c.rect.y, c.rect.width,
                        c.rect.height, window_, id, skin_.instance(), nullptr);
    if (!child.hwnd) throw std::runtime_error("Das Feld »" + c.name + "« lässt sich nicht anlegen");

    if (c.kind == front::Kind::Button && !c.shadowBack) {
      // Long captions break into lines across the whole button, as on the office's screens.
      RECT margin{2, 1, 2, 1};
      SendMessageW(child.hwnd, BCM_SETTEXTMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
    }
    if (c.isInput()) {
      HWND edit = c.kind == front::Kind::ComboBox ? editOf(child.hwnd) : child.hwnd;
      if (edit) {
        SetWindowSubclass(edit, inputProc, c.selectAll ? kSelectsAll : kKeepsSelection,
                          reinterpret_cast<DWORD_PTR>(this));
      }
    }
    if (!c.toolTip.empty()) {
      const std::wstring tip = wide(c.toolTip);
      // A combo box's field takes the mouse itself; text boxes and buttons are their own.
      for (HWND target :
           {child.hwnd, c.kind == front::Kind::ComboBox ? editOf(child.hwnd) : HWND{nullptr}}) {
        if (!target) continue;
        TOOLINFOW info{};
        info.cbSize = sizeof info;
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.hwnd = window_;
        info.uId = reinterpret_cast<UINT_PTR>(target);
        info.lpszText = const_cast<wchar_t*>(tip.c_str());
        SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
      }
    }
    children_.push_back(std::move(child));
  }
  // Long captions wrap inside the tool tip rather than running across the screen.
  SendMessageW(toolTips_, TTM_SETMAXTIPWIDTH, 0, 400);
}

HFONT Screen::fontOf(const front::Control& c) const {
  if (c.font.points == front::kHeadlineFont.points) return headlineFont_;
  if (c.font.points == front::kExitFont.points) return exitFont_;
  return formFont_;
}

void Screen::place(int dpi) {
  dpi_ = dpi;
  HFONT old[] = {formFont_, headlineFont_, exitFont_};
  formFont_ = makeFont(front::kFormFont, dpi);
  headlineFont_ = makeFont(front::kHeadlineFont, dpi);
  exitFont_ = makeFont(front::kExitFont, dpi);

  // The description gives the client area; the frame comes on top, as the system draws it.
  RECT outer{0, 0, front::scaled(layout_.width, dpi), front::scaled(layout_.height, dpi)};
  AdjustWindowRectExForDpi(&outer, kWindowStyle, FALSE, kWindowExStyle, static_cast<UINT>(dpi));
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  // Centred on the work area of the window's monitor.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  const int x = work.left + std::max(0L, (work.right - work.left - width) / 2);
  const int y = work.top + std::max(0L, (work.bottom - work.top - height) / 2);
  SetWindowPos(window_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  for (Child& child : children_) {
    const front::Rect r = front::scaled(child.control->rect, dpi);
    SendMessageW(child.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(fontOf(*child.control)), FALSE);
    if (child.control->kind == front::Kind::ComboBox) {
      // The height of a combo box is its field and its dropped list; the field follows the font.
      MoveWindow(child.hwnd, r.x, r.y, r.width, r.height + front::scaled(kListHeight, dpi), TRUE);
    } else {
      MoveWindow(child.hwnd, r.x, r.y, r.width, r.height, TRUE);
    }
    if (child.control->kind == front::Kind::Button && !child.control->shadowBack) {
      // Room for the frame and the text margins on both sides.
      HDC dc = GetDC(child.hwnd);
      HGDIOBJ previous = SelectObject(dc, fontOf(*child.control));
      const std::wstring caption =
          wrapped(dc, wide(child.control->caption), r.width - front::scaled(12, dpi));
      SelectObject(dc, previous);
      ReleaseDC(child.hwnd, dc);
      SetWindowTextW(child.hwnd, caption.c_str());
    }
  }
  InvalidateRect(window_, nullptr, TRUE);
  for (HFONT f : old) {
    if (f) DeleteObject(f);
  }
}

void Screen::setText(Child& child, const std::wstring& text) {
  if (textOf(child.hwnd) == text) return;  // keeps caret and selection
  SetWindowTextW(child.hwnd, text.c_str());
  if (child.control->kind == front::Kind::TextBox) limitTyping(child);
}

// The system's limit applies to typing only, so a longer text the program set stays whole; the
// ceiling moves with it, so that such a text may be shortened but not grown.
void Screen::limitTyping(const Child& child) {
  if (child.control->typingLimit <= 0) return;
  const auto length = static_cast<std::size_t>(GetWindowTextLengthW(child.hwnd));
  const int ceiling = front::typingCeiling(child.control->typingLimit, length);
  SendMessageW(child.hwnd, EM_SETLIMITTEXT, static_cast<WPARAM>(ceiling), 0);
}

void Screen::toControls() {
  for (Child& child : children_) {
    if (!child.bound) continue;
    std::visit(
        [&](auto* control) {
          using C = std::decay_t<decltype(*control)>;
          if constexpr (std::is_same_v<C, TextBox>) {
            const std::wstring t = textOf(child.hwnd);
            control->text = com::narrow(t.data(), t.size());
          } else if constexpr (std::is_same_v<C, ComboBox>) {
            const std::wstring t = textOf(child.hwnd);
            control->text = com::narrow(t.data(), t.size());
            control->items.clear();
            for (const auto& item : child.items) {
              control->items.push_back(com::narrow(item.data(), item.size()));
            }
          } else {
            control->checked = SendMessageW(child.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
          }
        },
        child.bound->control);
  }
}

void Screen::toScreen() {
  for (Child& child : children_) {
    if (!child.bound) continue;
    std::visit(
        [&](auto* control) {
          using C = std::decay_t<decltype(*control)>;
          if constexpr (std::is_same_v<C, TextBox>) {
            setText(child, wide(control->text));
          } else if constexpr (std::is_same_v<C, ComboBox>) {
            std::vector<std::wstring> items;
            items.reserve(control->items.size());
            for (const auto& item : control->items) items.push_back(wide(item));
            if (items != child.items) {
              // Emptying the list empties the field too; the text is set below.
              SendMessageW(child.hwnd, WM_SETREDRAW, FALSE, 0);
              SendMessageW(child.hwnd, CB_RESETCONTENT, 0, 0);
              for (const auto& item : items) {
                SendMessageW(child.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
              }
              SendMessageW(child.hwnd, WM_SETREDRAW, TRUE, 0);
              InvalidateRect(child.hwnd, nullptr, TRUE);
              child.items = std::move(items);
            }
            setText(child, wide(control->text));
          } else {
            const WPARAM state = control->checked ? BST_CHECKED : BST_UNCHECKED;
            if (static_cast<WPARAM>(SendMessageW(child.hwnd, BM_GETCHECK, 0, 0)) != state) {
              SendMessageW(child.hwnd, BM_SETCHECK, state, 0);
            }
          }
        },
        child.bound->control);
  }
}

void Screen::show() {
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  if (!focus_) {
    for (const Child& child : children_) {
      if (child.control->takesFocus()) {
        focus_ = child.hwnd;
        break;
      }
    }
  }
  if (focus_) SetFocus(focus_);
}

void Screen::hide() {
  if (HWND f = GetFocus(); f && IsChild(window_, f)) focus_ = f;
  ShowWindow(window_, SW_HIDE);
}

Screen::Child* Screen::childById(int id) {
  const front::Control* c = layout_.byId(id);
  if (!c) return nullptr;
  return &children_[static_cast<std::size_t>(id - front::kFirstControlId)];
}

void Screen::command(int id, int code, HWND) {
  Child* child = childById(id);
  if (!child) return;
  const front::Control& c = *child->control;
  switch (c.kind) {
    case front::Kind::Button:
      if (code == BN_CLICKED) skin_.press(layout_, c.name);
      break;
    case front::Kind::TextBox:
      if (code == EN_SETFOCUS && c.selectAll) {
        // Posted, so that the click that gave the focus does not undo the selection.
        PostMessageW(child->hwnd, EM_SETSEL, 0, -1);
      } else if (code == EN_CHANGE) {
        limitTyping(*child);
      }
      break;
    case front::Kind::ComboBox:
      if (code == CBN_SETFOCUS) {
        if (c.selectAll) {
          PostMessageW(child->hwnd, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        } else if (!(GetKeyState(VK_LBUTTON) & 0x8000)) {
          // A combo box selects its text on entry by itself; these do not.
          PostMessageW(child->hwnd, CB_SETEDITSEL, 0, MAKELPARAM(0, 0));
        }
      }
      break;
    default:
      break;
  }
}

void Screen::drawShadowButton(const DRAWITEMSTRUCT& item) {
  RECT r = item.rcItem;
  HDC dc = item.hDC;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
  const bool pressed = item.itemState & ODS_SELECTED;
  DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  const Child* child = childById(static_cast<int>(item.CtlID));
  if (!child) return;
  const std::wstring caption = wide(child->control->caption);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ previous = SelectObject(dc, fontOf(*child->control));
  if (pressed) OffsetRect(&r, 1, 1);
  DrawTextW(dc, caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previous);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = item.rcItem;
    InflateRect(&focus, -4, -4);
    DrawFocusRect(dc, &focus);
  }
}

LRESULT CALLBACK Screen::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* screen = static_cast<Screen*>(create->lpCreateParams);
    screen->window_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(screen));
  }
  auto* screen = reinterpret_cast<Screen*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!screen) return DefWindowProcW(hwnd, message, wParam, lParam);
  return screen->handle(message, wParam, lParam);
}

LRESULT Screen::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case DM_GETDEFID:
      // Enter in any input presses the default button (through IsDialogMessage).
      return MAKELRESULT(layout_.controlId(layout_.defaultButton), DC_HASDEFID);
    case WM_CTLCOLORSTATIC: {
      auto* dc = reinterpret_cast<HDC>(wParam);
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      if (const front::Control* c = layout_.byId(id); c && c->kind == front::Kind::Label) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, c->red ? RGB(255, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlType == ODT_BUTTON) {
        drawShadowButton(item);
        return TRUE;
      }
      break;
    }
    case WM_DPICHANGED: {
      place(HIWORD(wParam));
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (HWND f = GetFocus(); f && IsChild(window_, f)) focus_ = f;
      } else if (focus_) {
        SetFocus(focus_);
        return 0;
      }
      break;
    case WM_CLOSE:
      // The tool ends only through "Beenden"; Alt+F4 changes nothing.
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK Screen::inputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR) {
  if (message == WM_GETDLGCODE) {
    LRESULT code = DefSubclassProc(hwnd, message, wParam, lParam);
    // Tabbing into an input selects its text only where the window says so.
    if (id == kKeepsSelection) code &= ~static_cast<LRESULT>(DLGC_HASSETSEL);
    return code;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, inputProc, id);
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// ---- the front end

Skin::Skin(HINSTANCE instance) : instance_(instance) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = Screen::windowProc;
  cls.hInstance = instance;
  cls.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  cls.hIconSm = cls.hIcon;
  cls.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  cls.lpszClassName = windowClass();
  RegisterClassExW(&cls);
}

Skin::~Skin() = default;

const wchar_t* Skin::windowClass() {
  return L"BlattkopfFenster";
}

std::unique_ptr<front::Screen> Skin::open(const front::Layout& layout,
                                          const front::Bindings& bindings) {
  auto screen = std::make_unique<Screen>(*this, layout, bindings);
  screens_.push_back(screen.get());
  return screen;
}

void Skin::forget(Screen* screen) {
  std::erase(screens_, screen);
}

void Skin::quit() {
  PostQuitMessage(0);
}

void Skin::press(const front::Layout& layout, const std::string& button) {
  if (shell_) shell_->press(layout.window, button);
}

HWND Skin::visibleWindow() const {
  for (const Screen* s : screens_) {
    if (s->visible()) return s->window();
  }
  return nullptr;
}

int Skin::loop() {
  MSG msg;
  while (true) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);
    if (got < 0) return 1;
    // Tab, Enter and the arrow keys move between the controls as in a dialog.
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    const bool ours = root && std::ranges::any_of(screens_, [root](const Screen* s) {
                        return s->window() == root;
                      });
    if (ours && IsDialogMessageW(root, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace bk::win
