#include <gtest/gtest.h>

#include "xls/address.h"

namespace bk::xls {
namespace {

struct AddressCase {
  const char* text;
  AddressFault fault;
  CellAddress cell;  // when fault is none
};

class AddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, ParsesOrRefuses) {
  const AddressCase& c = GetParam();
  CellAddress cell{9, 9};
  EXPECT_EQ(parseAddress(c.text, cell), c.fault) << c.text;
  if (c.fault == AddressFault::none) {
    EXPECT_EQ(cell, c.cell) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressTest,
    testing::Values(AddressCase{"A1", AddressFault::none, {0, 0}},
                    AddressCase{"A2", AddressFault::none, {1, 0}},
                    AddressCase{"b7", AddressFault::none, {6, 1}},
                    AddressCase{"Z10", AddressFault::none, {9, 25}},
                    AddressCase{"AA1", AddressFault::none, {0, 26}},
                    AddressCase{"AB10", AddressFault::none, {9, 27}},
                    AddressCase{"IV65536", AddressFault::none, {65535, 255}},
                    AddressCase{"IW1", AddressFault::outside, {}},
                    AddressCase{"A65537", AddressFault::outside, {}},
                    AddressCase{"XFD1048576", AddressFault::outside, {}},
                    AddressCase{"AAAAAAAAAAAAAAAAAAAAAAAAA1", AddressFault::outside, {}},
                    AddressCase{"A99999999999999999999", AddressFault::outside, {}},
                    AddressCase{"", AddressFault::malformed, {}},
                    AddressCase{"A", AddressFault::malformed, {}},
                    AddressCase{"2", AddressFault::malformed, {}},
                    AddressCase{"A0", AddressFault::malformed, {}},
                    AddressCase{"A02", AddressFault::malformed, {}},
                    AddressCase{"A2B", AddressFault::malformed, {}},
                    AddressCase{"$A$2", AddressFault::malformed, {}},
                    AddressCase{" A2", AddressFault::malformed, {}},
                    AddressCase{"A-2", AddressFault::malformed, {}},
                    AddressCase{"Ä2", AddressFault::malformed, {}}));

TEST(CellName, NamesColumnsBeyondZAndBeyondIV) {
  EXPECT_EQ(cellName(0, 0), "A1");
  EXPECT_EQ(cellName(6, 1), "B7");
  EXPECT_EQ(cellName(9, 25), "Z10");
  EXPECT_EQ(cellName(0, 26), "AA1");
  EXPECT_EQ(cellName(65535, 255), "IV65536");
  EXPECT_EQ(cellName(0, 701), "ZZ1");
  EXPECT_EQ(cellName(0, 702), "AAA1");
}

}  // namespace
}  // namespace bk::xls
