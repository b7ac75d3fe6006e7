#pragma once

class QTreeWidget;

// Draws the list's current row in bold as well as selected, so it stays
// plain to see when the list loses focus.
void BoldCurrentRow(QTreeWidget* list);
