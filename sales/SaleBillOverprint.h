#pragma once

#include <QList>
#include <QString>

class QPagedPaintDevice;
class QWidget;

// Printing a sales bill onto pre-printed delivery forms ("套打"): two lines
// per form, the forms one below the other. The positions were measured on the
// forms in pixels of a 180 dpi printer; they are scaled to the printer in use,
// and a form that does not fit on the page starts the next one.
inline constexpr double OverprintDpi = 180.0;
inline constexpr int OverprintFontPoints = 12;

struct OverprintRow {
    QString product;
    QString quantity;
    QString pieces;
    QString goods; // the amount before tax
};

struct OverprintBill {
    QString number;
    QString place;
    QString client;
    QString date; // "yyyy-mm-dd"
    QString collector;
    QString vehicle;
    QString salesman;
    QList<OverprintRow> rows;
};

// Forms needed for the bill: one per two lines.
int OverprintFormCount(const OverprintBill& bill);
// Paints the forms on the device; answers the number of pages used (0 when
// the device refused the painter).
int PaintOverprint(QPagedPaintDevice& device, const OverprintBill& bill);
// The same forms as a PDF file of A4 pages; `pages` gets the page count.
bool OverprintToPdf(const OverprintBill& bill, const QString& path, int* pages = nullptr);
// One job on the default printer; without one, a PDF file the user names.
// False when nothing was printed.
bool PrintOverprint(const OverprintBill& bill, QWidget* parent = nullptr);
