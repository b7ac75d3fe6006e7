#include "masterdata/MasterdataWindows.h"

void RegisterMasterdataWindows() {}
