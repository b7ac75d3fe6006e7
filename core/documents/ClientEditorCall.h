#pragma once

// "新加客户" of the sales documents: checks right 209, opens the record
// editor on its client page and answers whether a client was added. Without
// the right it says so; without a registered editor the main window says the
// function is not provided. Either way nothing was added.
bool AddClientThroughEditor();
