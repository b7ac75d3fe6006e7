/*
 * Paints sales bills onto pre-printed delivery forms, two lines per form, stacking the forms down
 * the page and starting a new page when the next form would not fit. Coordinates are form pixels
 * at OverprintDpi, scaled to the device's resolution, so the same painting serves both the printer
 * and the PDF writer.
 */
#include "sales/SaleBillOverprint.h"

#include "core/widgets/PagedOutput.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>

namespace {

// The font's height in form pixels: its points at the forms' resolution.
constexpr int FontHeight = int(OverprintFontPoints * OverprintDpi / 72.0 + 0.5);

// The height one form takes, from its top to the next form's.
constexpr int FormHeight = 9 * FontHeight + 120 + 2 * FontHeight + 10 + 2 * FontHeight + 4 + 140;

void drawRow(QPainter& p, const OverprintRow& row, int y) {
    p.drawText(80, y, row.product);
    p.drawText(380, y, row.quantity);
    p.drawText(580, y, row.pieces);
    p.drawText(1080, y, row.goods);
}

} // namespace

// Two rows per form, rounded up: 5 rows give 3 forms and 0 rows give none.
int OverprintFormCount(const OverprintBill& bill) {
    return int((bill.rows.size() + 1) / 2);
}

// Returns the pages used, or 0 when the painter cannot begin; a bill with no rows still reports 1
// page with nothing drawn.
int PaintOverprint(QPagedPaintDevice& device, const OverprintBill& bill) {
    QPainter p;
    if (!p.begin(&device))
        return 0;
    const double scaleX = device.logicalDpiX() / OverprintDpi;
    const double scaleY = device.logicalDpiY() / OverprintDpi;
    p.scale(scaleX, scaleY);
    QFont font(QStringLiteral("宋体"));
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(FontHeight);
    p.setFont(font);
    const int h = FontHeight;
    const double pageHeight = device.height() / scaleY;
    int pages = 1;
    int y = 0;
    for (int form = 0; form < OverprintFormCount(bill); ++form) {
        // A new page starts only when something is already on the current one, so a form taller
        // than the page is still drawn.
        if (y > 0 && y + FormHeight > pageHeight) {
            device.newPage();
            ++pages;
            y = 0;
        }
        p.drawText(1030, y + 56, bill.number);
        int b = y + 2 * h + 64;
        p.drawText(850, b, bill.place);
        b += 3 * h + 6;
        p.drawText(190, b, bill.client);
        p.drawText(920, b, bill.date);
        y += 9 * h + 120;
        drawRow(p, bill.rows[2 * form], y);
        y += 2 * h + 10;
        // With an odd number of rows, the last form's second slot stays blank.
        if (2 * form + 1 < bill.rows.size())
            drawRow(p, bill.rows[2 * form + 1], y);
        y += 2 * h + 4;
        p.drawText(160, y, bill.collector);
        p.drawText(740, y, bill.vehicle);
        p.drawText(1080, y, bill.salesman);
        y += 140;
    }
    p.end();
    return pages;
}

// The page count is written only when asked for; true when painting began.
bool OverprintToPdf(const OverprintBill& bill, const QString& path, int* pages) {
    QPdfWriter writer(path);
    writer.setResolution(int(OverprintDpi));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const int used = PaintOverprint(writer, bill);
    if (pages)
        *pages = used;
    return used > 0;
}

bool PrintOverprint(const OverprintBill& bill, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(false);
    printer.setDocName(QStringLiteral("销售单") + bill.number);
    return PagedOutput::print(
        printer, [&bill](QPagedPaintDevice& device) { return PaintOverprint(device, bill); },
        parent);
}
