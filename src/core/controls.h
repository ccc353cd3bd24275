#pragma once

#include <string>
#include <vector>

namespace bk {

// A window's controls as values: the procedures read and set them, the Qt view mirrors them.
struct TextBox {
  std::string text;
};

struct ComboBox {
  std::string text;
  std::vector<std::string> items;

  // Emptying a box removes its entries and its edit text.
  void Clear() {
    items.clear();
    text.clear();
  }
  void AddItem(std::string item) { items.push_back(std::move(item)); }
};

struct CheckBox {
  bool checked = false;
};

}  // namespace bk
