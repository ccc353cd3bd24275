#pragma once

// The test servers' own class identifiers; the registry maps the ProgIDs to them.

#include <windows.h>

namespace bk::testserver {

// {33be90f4-2671-450e-bf9b-e4ad90b84db4}
inline constexpr CLSID kSldWorksClass = {
    0x33be90f4, 0x2671, 0x450e, {0xbf, 0x9b, 0xe4, 0xad, 0x90, 0xb8, 0x4d, 0xb4}};
// {800d0fcb-7083-4787-a196-b6759052a87f}
inline constexpr CLSID kExcelClass = {
    0x800d0fcb, 0x7083, 0x4787, {0xa1, 0x96, 0xb6, 0x75, 0x90, 0x52, 0xa8, 0x7f}};
// {cc5c184d-553c-49bb-a545-a447cd5d59da}: a workbook file, what a file moniker binds to.
inline constexpr CLSID kWorkbookClass = {
    0xcc5c184d, 0x553c, 0x49bb, {0xa5, 0x45, 0xa4, 0x47, 0xcd, 0x5d, 0x59, 0xda}};

}  // namespace bk::testserver
