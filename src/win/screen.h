#pragma once

// The Windows front end: each of the tool's windows as a native window with standard controls,
// built from its description, laid out for the screen's dots per inch.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "front/shell.h"

namespace bk::win {

class Skin;

class Screen final : public front::Screen {
 public:
  Screen(Skin& skin, const front::Layout& layout, const front::Bindings& bindings);
  ~Screen() override;
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void toControls() override;
  void toScreen() override;
  void show() override;
  void hide() override;

  HWND window() const { return window_; }
  const front::Layout& layout() const { return layout_; }
  bool visible() const { return IsWindowVisible(window_) != FALSE; }

 private:
  friend class Skin;
  struct Child {
    const front::Control* control = nullptr;
    HWND hwnd = nullptr;
    const front::Bound* bound = nullptr;
    // A combo box's entries as last put on screen: the user cannot change them.
    std::vector<std::wstring> items;
  };

  static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK inputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR data);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

  void createChildren();
  // Fonts, window size and every control's place for a screen of `dpi` dots per inch.
  void place(int dpi);
  void command(int id, int code, HWND from);
  void drawShadowButton(const DRAWITEMSTRUCT& item);
  void setText(Child& child, const std::wstring& text);
  void limitTyping(const Child& child);
  HFONT fontOf(const front::Control& control) const;
  Child* childById(int id);

  Skin& skin_;
  const front::Layout& layout_;
  front::Bindings bindings_;
  HWND window_ = nullptr;
  HWND toolTips_ = nullptr;
  HWND focus_ = nullptr;  // the control that had the focus when the window was left
  std::vector<Child> children_;
  int dpi_ = 96;
  HFONT formFont_ = nullptr;
  HFONT headlineFont_ = nullptr;
  HFONT exitFont_ = nullptr;
};

// The front end as the shell sees it: opens the windows, runs the message loop, ends the tool.
class Skin final : public front::Skin {
 public:
  explicit Skin(HINSTANCE instance);
  ~Skin() override;

  // The shell whose buttons the windows press; set once it exists.
  void attach(front::Shell& shell) { shell_ = &shell; }
  std::unique_ptr<front::Screen> open(const front::Layout& layout,
                                      const front::Bindings& bindings) override;
  void quit() override;

  // Until quit(); the exit code.
  int loop();

  void press(const front::Layout& layout, const std::string& button);
  // The window on screen; nullptr before the first shows.
  HWND visibleWindow() const;

  HINSTANCE instance() const { return instance_; }
  static const wchar_t* windowClass();

  void forget(Screen* screen);

 private:
  HINSTANCE instance_;
  front::Shell* shell_ = nullptr;
  std::vector<Screen*> screens_;
};

// Windows' own screen scale for a window: per monitor where the system tells it.
int dpiOf(HWND window);

}  // namespace bk::win
