#include "finance/FinanceWindows.h"

void RegisterFinanceWindows() {}
