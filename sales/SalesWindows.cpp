#include "sales/SalesWindows.h"

void RegisterSalesWindows() {}
