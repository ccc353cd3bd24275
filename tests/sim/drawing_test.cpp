// Drawings: sheet, views and their dimensions, layers.

#include <gtest/gtest.h>

#include "sim/workshop.h"

namespace bk::sim {
namespace {

using test::Workshop;

class Drawing : public ::testing::Test {
 protected:
  Drawing() {
    DocumentData& d = *w.welleDrw;
    d.sheet = {"Blatt1", 8, 1, 2, {{"Notiz", 7, 12.5, "H8,"}}};
    d.views = {
        {"Vorderansicht",
         R"(C:\Konstruktion\Welle.SLDPRT)",
         "lang",
         {{"D1", 7, 30, ",h6"}, {"D2", 0, 125, ""}, {"D3", 8, 25, "H7,g6"}}},
        {"Draufsicht", R"(C:\Konstruktion\Deckel.SLDPRT)", "Standard", {}},
    };
    d.layers = {{"Paßmaß 1+2", false}, {"Paßmaß 3", true}};
    doc = w.object(w.welleDrw);
  }

  Workshop w;
  std::shared_ptr<cad::Document> doc;
};

TEST_F(Drawing, SheetPropertiesCarryFormatAndScale) {
  const auto p = doc->GetCurrentSheet()->GetProperties();
  ASSERT_GE(p.size(), 4u);
  EXPECT_EQ(p[0], 8);
  EXPECT_EQ(p[2], 1);
  EXPECT_EQ(p[3], 2);
}

TEST_F(Drawing, TheSheetViewComesFirstThenTheModelViewsInOrder) {
  struct Seen {
    std::string model, configuration;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  for (auto v = doc->GetFirstView(); v; v = v->GetNextView()) {
    seen.push_back({v->GetReferencedModelName(), v->ReferencedConfiguration()});
  }
  EXPECT_EQ(seen, (std::vector<Seen>{{"", ""},
                                     {R"(C:\Konstruktion\Welle.SLDPRT)", "lang"},
                                     {R"(C:\Konstruktion\Deckel.SLDPRT)", "Standard"}}));
}

TEST_F(Drawing, DisplayDimensionsOfEveryViewIncludingTheSheet) {
  struct Seen {
    long type;
    double value;
    std::string fit;
    bool operator==(const Seen&) const = default;
  };
  std::vector<std::vector<Seen>> perView;
  for (auto v = doc->GetFirstView(); v; v = v->GetNextView()) {
    auto& dims = perView.emplace_back();
    for (auto dd = v->GetFirstDisplayDimension3(); dd; dd = dd->GetNext3()) {
      auto d = dd->GetDimension();
      dims.push_back({d->GetToleranceType(), d->GetValue2(""), d->GetToleranceFitValues()});
    }
  }
  EXPECT_EQ(perView, (std::vector<std::vector<Seen>>{
                         {{7, 12.5, "H8,"}},
                         {{7, 30, ",h6"}, {0, 125, ""}, {8, 25, "H7,g6"}},
                         {},
                     }));
}

TEST_F(Drawing, ADrawingWithoutModelViewsHasOnlyTheSheetView) {
  w.welleDrw->views.clear();
  auto sheet = doc->GetFirstView();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetNextView(), nullptr);
}

TEST_F(Drawing, LayersByNameAndTheirVisibility) {
  auto layers = doc->GetLayerManager();
  auto row1 = layers->GetLayer("Paßmaß 1+2");
  ASSERT_NE(row1, nullptr);
  EXPECT_FALSE(row1->visible());
  row1->visible(true);
  layers->GetLayer("Paßmaß 3")->visible(false);
  EXPECT_EQ(w.welleDrw->layers,
            (std::vector<LayerData>{{"Paßmaß 1+2", true}, {"Paßmaß 3", false}}));
  EXPECT_EQ(layers->GetLayer("Paßmaß 4"), nullptr);
  EXPECT_EQ(layers->GetLayer("Paßmaß 1 + 2"), nullptr);
}

TEST_F(Drawing, DrawingMembersFailOnAModel) {
  auto model = w.object(w.wellePrt);
  EXPECT_THROW(model->GetFirstView(), AutomationError);
  EXPECT_THROW(model->GetCurrentSheet(), AutomationError);
  EXPECT_EQ(model->GetLayerManager(), nullptr);  // models have no drawing layers
}

}  // namespace
}  // namespace bk::sim
