/*
 * A drop-down list of the products that have storage rows in one warehouse. The caller sets the
 * warehouse with SetPlace, and Load runs the query when the drop-down opens. A click, Return or
 * Enter records the row's product ID and name through choose and closes the popup as accepted. Esc
 * closes it with no choice. The owner reads ProductID and ProductName after an accepted close.
 */
#include "stock/AllocateProductPicker.h"

#include "core/platform/DisplayFormats.h"
#include "core/platform/PublicDBUnit.h"
#include "core/widgets/ColumnFit.h"
#include "core/widgets/FooterGrid.h"
#include "core/widgets/PagedQueryModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

AllocateProductPicker::AllocateProductPicker(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new PagedQueryModel(dmPublic->acnDB, this);
    m_grid = new FooterGrid(this);
    m_grid->setModel(m_model);
    m_grid->setFooterVisible(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid);
    // A click on a row with no product behind it leaves the popup open.
    connect(m_grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (choose(index.row()))
            ClosePopupForm(this, true);
    });
    resize(460, 260);
}

// Returns false and leaves the grid as it was when the query fails. The captions, number kinds and
// widths are set only after a successful query, because the columns exist only then.
bool AllocateProductPicker::Load() {
    // The inner join lists only products that have a tabStorage row for m_placeId, one grid row
    // per such row. That includes rows whose stock count is 0.
    const bool ok = m_model->setQuery(
        S("SELECT t.ID, t.ProductNO, t.ProductName, t.specs, t.CUnit, t.CostPrice, s.SNumber "
          "FROM tabProduct t INNER JOIN tabStorage s ON s.ProductID = t.ID "
          "WHERE s.PlaceID = ? ORDER BY t.ProductNO, t.ID"),
        {m_placeId});
    if (!ok)
        return false;
    m_model->setCaptions(
        {S("ID"), S("商品编号"), S("商品名称"), S("规格"), S("单位"), S("成本价"), S("库存量")});
    m_model->setNumberKind(5, NumberKind::Price);
    m_model->setNumberKind(6, NumberKind::Quantity);
    m_grid->setColumnHidden(0, true);
    // The entry for column 0 is never used: the loop starts at column 1 because the ID column is
    // hidden.
    const int widths[] = {0, 55, 80, 60, 55, 30, 80};
    for (int column = 1; column < 7; ++column)
        m_grid->setColumnWidth(column, widths[column]);
    WidenColumnsToFit(m_grid);
    // Puts the cursor on the first visible cell, so Enter takes the first product without a click.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 1));
    return true;
}

bool AllocateProductPicker::choose(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return false;
    // The ID comes from hidden column 0 and the name from column 2, in the SELECT's order.
    ProductID = m_model->cell(row, 0).toLongLong();
    ProductName = m_model->cellText(row, 2);
    return true;
}

QAbstractItemView* AllocateProductPicker::listView() const {
    return m_grid;
}

bool AllocateProductPicker::takeCurrent() {
    return choose(m_grid->currentIndex().row());
}

bool AllocateProductPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            ClosePopupForm(this, false);
            return true;
        }
        // The key is consumed even when no row can be taken, so the popup then stays open.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (takeCurrent())
                ClosePopupForm(this, true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
