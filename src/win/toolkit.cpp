#include "win/toolkit.h"

#include <windows.h>

#include "com/dispatch.h"
#include "win/screen.h"

namespace bk::win {

void Toolkit::messageBox(const std::string& title, const std::string& text) {
  HWND owner = skin_ ? skin_->visibleWindow() : nullptr;
  // Before the first window shows (the notices of the start) the box holds the whole tool.
  const UINT modality = owner ? MB_APPLMODAL : MB_TASKMODAL | MB_SETFOREGROUND;
  MessageBoxW(owner, com::wide(text).c_str(), com::wide(title).c_str(), MB_OK | modality);
}

}  // namespace bk::win
