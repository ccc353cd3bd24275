#pragma once

// The outside world for the window tests: a CAD system that has no document open or cannot be
// reached, and message boxes that answer themselves and are recorded.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/cad.h"
#include "core/platform/toolkit.h"

namespace bk::guitest {

using Meldungen = std::vector<std::pair<std::string, std::string>>;

// Records every box and lets a test look at the screen at the moment the box shows.
class RecordingToolkit : public Toolkit {
 public:
  void messageBox(const std::string& title, const std::string& text) override {
    shown.emplace_back(title, text);
    if (onShow) onShow();
  }
  Meldungen shown;
  std::function<void()> onShow;
};

// A CAD system without an open document; or one whose attach fails.
class FakeCad : public cad::Connector {
 public:
  enum class Zustand { ohneDokument, unerreichbar, kaputt };
  Zustand zustand = Zustand::ohneDokument;
  int attaches = 0;
  std::function<void()> onAttach;

  std::shared_ptr<cad::Application> attach() override {
    ++attaches;
    if (onAttach) onAttach();
    switch (zustand) {
      case Zustand::unerreichbar:
        throw AutomationError("GetObject", "SldWorks.Application", "SolidWorks läuft nicht");
      case Zustand::kaputt:
        throw std::runtime_error("interner Fehler");
      case Zustand::ohneDokument:
        break;
    }
    return std::make_shared<App>();
  }

 private:
  class App : public cad::Application {
   public:
    bool visible() override { return visible_; }
    void visible(bool value) override { visible_ = value; }
    std::shared_ptr<cad::Document> ActiveDoc() override { return nullptr; }
    std::shared_ptr<cad::Document> ActivateDoc2(const std::string&, bool, long& errors) override {
      errors = 1;
      return nullptr;
    }
    std::shared_ptr<cad::Document> OpenDoc(const std::string& path, long) override {
      throw AutomationError("OpenDoc", path, "Datei nicht gefunden");
    }
    std::shared_ptr<cad::Document> ActivateDoc(const std::string&) override { return nullptr; }
    void CloseDoc(const std::string&) override {}
    std::shared_ptr<cad::Document> GetOpenDocumentByName(const std::string&) override {
      return nullptr;
    }

   private:
    bool visible_ = false;
  };
};

}  // namespace bk::guitest
