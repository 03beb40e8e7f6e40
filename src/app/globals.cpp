#include "app/globals.h"

namespace dizad {

app::TZR_Main* ZR_Main = nullptr;

}  // namespace dizad
