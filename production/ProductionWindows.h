#pragma once

// Makes the production windows known to the main window: the piece-work
// trades, product groups, bills of materials and the production bill.
void RegisterProductionWindows();
