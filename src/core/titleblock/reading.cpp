#include "core/notices.h"
#include "core/titleblock/catalogue.h"
#include "core/titleblock/frm_bk_info.h"

namespace bk {

void FrmBkInfo::barBkAuslesenZng() {}
void FrmBkInfo::barBkAuslesenMod() {}
void FrmBkInfo::barBkAuslesenBG() {}

}  // namespace bk
