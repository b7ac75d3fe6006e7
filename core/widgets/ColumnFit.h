#pragma once

#include <QString>

#include <functional>

class QTableView;

// Widths set for a list are the least its columns get: a caption, a cell or a
// footer text wider than that in the screen's font widens its column, so no
// bill number, date or figure is cut off. Hidden columns stay hidden.
// `captions` false: the captions keep the listed widths (a list whose narrow
// columns are meant to cut their captions).
void WidenColumnsToFit(QTableView* view, const std::function<QString(int)>& footerText = {},
                       bool captions = true);

class QWidget;

// How much wider a window must be to show whole every tool bar and every
// column of the lists it shows (a list on a hidden tab page does not count);
// 0 when nothing is cut. Lists whose columns stretch with them never lack.
int MissingWidth(const QWidget* window);
