/*
 * Implements the settlement tree. Top-level rows are bills and their children are lines, and each
 * row stores its own number in the hidden Index column so callbacks can name it as bill and line.
 * Amount cells keep their Money under AmountRole next to the formatted text, and the part editor
 * and the read-only tick rule read that value back. Programmatic writes go through writing(),
 * which sets m_writing so onItemChanged ignores them. Only user ticks reach onTicked, typed parts
 * reach onPartTyped, and number-button clicks reach onNumberButton. A second QHeaderView, kept in
 * the bottom viewport margin, shows the sums and follows the heading's widths, order and scroll.
 */
#include "finance/SettlementTree.h"

#include "core/documents/HeaderKit.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}
} // namespace

namespace {

// Holds a cell's Money as a variant next to its text, so nothing has to parse formatted amounts.
constexpr int AmountRole = Qt::UserRole + 1;

// The colours of line rows, which set them apart from bill rows.
const QColor LineFont(128, 0, 0);
const QColor LineBackground(222, 246, 206);

// Only the part column is typed into; its editor starts from the plain
// amount, and what is typed goes to the window, which decides the part.
class PartDelegate : public QStyledItemDelegate {
public:
    explicit PartDelegate(SettlementTree* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Every item is flagged editable, so this is the only gate. No editor is given outside the
        // Part column or while parts are not typable, and typed text is capped at 20 characters.
        if (index.column() != SettlementTree::Part || !m_tree->partsTypable())
            return nullptr;
        auto* editor =
            qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        if (editor)
            editor->setMaxLength(20);
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // Starts from the stored Money rather than the formatted cell text, and from zero when the
        // role holds nothing.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(
                Money::fromVariant(index.data(AmountRole)).value_or(Money()).toEditText());
    }
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        // The model is not written here. The text goes to typePart, and the window decides what
        // the part becomes.
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            return;
        QTreeWidgetItem* item = m_tree->itemFromIndex(index);
        m_tree->typePart(item, line->text());
    }
    // The number cell of a bill row carries a small button at its right end.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        // Only the Number cell of a bill row gets the button; a row with a parent is a line.
        if (index.column() != SettlementTree::Number || index.parent().isValid())
            return;
        const QRect button = buttonRect(option.rect);
        painter->save();
        painter->setPen(QColor(128, 128, 128));
        painter->setBrush(QColor(236, 236, 236));
        painter->drawRect(button.adjusted(0, 0, -1, -1));
        painter->setPen(Qt::black);
        painter->drawText(button, Qt::AlignCenter, S("…"));
        painter->restore();
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        // A release inside a bill's number button calls clickNumber and consumes the event.
        // Anything else goes to the default handling, which also toggles checkboxes.
        if (event->type() == QEvent::MouseButtonRelease &&
            index.column() == SettlementTree::Number && !index.parent().isValid()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (buttonRect(option.rect).contains(mouse->position().toPoint())) {
                m_tree->clickNumber(m_tree->itemFromIndex(index));
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    // A square as tall as the cell, at its right end. A cell spanning x 0 to 169 and 20 pixels
    // high gives a button from x 150 to 169.
    static QRect buttonRect(const QRect& cell) {
        const int side = cell.height();
        return QRect(cell.right() - side + 1, cell.top(), side, side);
    }

private:
    SettlementTree* m_tree;
};

QString moneyCell(Money value) {
    return HeaderKit::amountText(value);
}

} // namespace

SettlementTree::SettlementTree(const QStringList& captions, QWidget* parent) : QTreeWidget(parent) {
    setObjectName(S("tlPayItem"));
    setColumnCount(ColumnCount);
    // The captions fill the columns before Index; missing ones are padded with empty headings and
    // extra ones are dropped. The hidden Index column gets an empty heading.
    QStringList headings = captions.mid(0, Index);
    while (headings.size() < Index)
        headings << QString();
    headings << QString();
    setHeaderLabels(headings);
    hideColumn(Index);
    setItemDelegate(new PartDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setAlternatingRowColors(false);
    // Widths are taken in column order for the columns before Index.
    const int widths[] = {170, 110, 100, 100, 100, 100, 50};
    for (int c = 0; c < Index; ++c)
        setColumnWidth(c, widths[c]);

    // The footer is a second header over an empty model, and its section titles carry the sums.
    // Its sections are fixed and unclickable because followHeader sizes them.
    m_footerModel = new QStandardItemModel(0, ColumnCount, this);
    m_footer = new QHeaderView(Qt::Horizontal, this);
    m_footer->setObjectName(S("tlPayItemFooter"));
    m_footer->setModel(m_footerModel);
    m_footer->setSectionsClickable(false);
    m_footer->setSectionResizeMode(QHeaderView::Fixed);
    m_footer->setFocusPolicy(Qt::NoFocus);
    m_footer->setMinimumSectionSize(0);
    m_footer->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int c = 0; c < ColumnCount; ++c) {
        m_footerModel->setHeaderData(c, Qt::Horizontal, QString());
        m_footerModel->setHeaderData(c, Qt::Horizontal, QBrush(Qt::blue), Qt::ForegroundRole);
    }
    // Only the count under Number is left-aligned; every other footer section uses the
    // right-aligned default.
    m_footerModel->setHeaderData(Number, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter),
                                 Qt::TextAlignmentRole);
    // Any resize, geometry change or move of the heading brings the footer back in line with it.
    connect(header(), &QHeaderView::sectionResized, this, &SettlementTree::followHeader);
    connect(header(), &QHeaderView::geometriesChanged, this, &SettlementTree::followHeader);
    connect(header(), &QHeaderView::sectionMoved, this, &SettlementTree::followHeader);
    connect(this, &QTreeWidget::itemChanged, this, &SettlementTree::onItemChanged);
    setFooter({}, {}, {}, {});
}

void SettlementTree::clearRows() {
    writing([this] { clear(); });
}

// Total through Part take the row's four figures in that order, so these columns must stay
// adjacent in that order. A tick of 0 or 1 is used as given. A negative tick means ticked only
// when the part is above zero, so tick -1 with part 0 is unchecked.
void SettlementTree::fill(QTreeWidgetItem* item, const Row& row) {
    item->setText(Number, row.number);
    item->setText(Date, row.date);
    const Money figures[] = {row.total, row.before, row.open, row.part};
    for (int c = Total; c <= Part; ++c) {
        item->setText(c, moneyCell(figures[c - Total]));
        item->setData(c, AmountRole, figures[c - Total].toVariant());
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    const bool ticked = row.tick < 0 ? row.part > Money() : row.tick == 1;
    item->setCheckState(Tick, ticked ? Qt::Checked : Qt::Unchecked);
}

QTreeWidgetItem* SettlementTree::addBill(const Row& row) {
    auto* item = new QTreeWidgetItem;
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    // A bill's number is the count of bills before it was added, so bills read 0, 1, 2 in the
    // order they were appended.
    item->setText(Index, QString::number(topLevelItemCount()));
    writing([&] {
        fill(item, row);
        addTopLevelItem(item);
    });
    return item;
}

QTreeWidgetItem* SettlementTree::addLine(QTreeWidgetItem* bill, const Row& row) {
    auto* item = new QTreeWidgetItem;
    item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    // A line is numbered within its own bill in the same way.
    item->setText(Index, QString::number(bill->childCount()));
    for (int c = 0; c < Index; ++c)
        item->setForeground(c, LineFont);
    for (int c = Number; c <= Open; ++c)
        item->setBackground(c, LineBackground);
    writing([&] {
        fill(item, row);
        // A line with nothing left open is marked.
        item->setText(Number, row.open.isZero() ? S(" √ ") : QString());
        bill->addChild(item);
    });
    return item;
}

void SettlementTree::setRow(QTreeWidgetItem* item, const Row& row) {
    // A bill row takes the number it is given with its figures: a row kept
    // for another party's bill must not show the one it held before.
    writing([&] {
        fill(item, row);
        if (item->parent())
            item->setText(Number, row.open.isZero() ? S(" √ ") : QString());
    });
}

// Reads the Index texts back. A bill gives (bill, -1), a line gives (its bill, line), and null
// gives (-1, -1).
std::pair<int, int> SettlementTree::position(const QTreeWidgetItem* item) {
    if (!item)
        return {-1, -1};
    if (item->parent())
        return {item->parent()->text(Index).toInt(), item->text(Index).toInt()};
    return {item->text(Index).toInt(), -1};
}

QTreeWidgetItem* SettlementTree::lineItem(int bill, int line) const {
    QTreeWidgetItem* b = billItem(bill);
    return b ? b->child(line) : nullptr;
}

// "1" or "0", the stored form of a tick; null counts as unticked.
QString SettlementTree::tickValue(const QTreeWidgetItem* item) {
    return item && item->checkState(Tick) == Qt::Checked ? S("1") : S("0");
}

bool SettlementTree::ticked(const QTreeWidgetItem* item) const {
    return tickValue(item) == S("1");
}

// Gates typePart and clickTick, and decides whether onItemChanged passes a tick on or reverts it.
void SettlementTree::setPartsEditable(bool editable) {
    m_editable = editable;
}

// New columns go after all existing ones, including Index, at 90 pixels each. The footer model
// grows with blank blue sections. Returns the number of the first new column.
int SettlementTree::addColumns(const QStringList& captions) {
    const int first = columnCount();
    setColumnCount(first + int(captions.size()));
    for (int i = 0; i < captions.size(); ++i) {
        headerItem()->setText(first + i, captions[i]);
        setColumnWidth(first + i, 90);
    }
    m_footerModel->setColumnCount(columnCount());
    for (int c = first; c < columnCount(); ++c) {
        m_footerModel->setHeaderData(c, Qt::Horizontal, QString());
        m_footerModel->setHeaderData(c, Qt::Horizontal, QBrush(Qt::blue), Qt::ForegroundRole);
    }
    return first;
}

void SettlementTree::setCell(QTreeWidgetItem* item, int column, const QString& text,
                             Qt::Alignment align) {
    writing([&] {
        item->setText(column, text);
        item->setTextAlignment(column, align);
    });
}

void SettlementTree::setFooterText(int column, const QString& text) {
    m_footerModel->setHeaderData(column, Qt::Horizontal, text);
}

// The Number section counts only bill rows, not lines; the four sums go under their own columns.
void SettlementTree::setFooter(Money total, Money before, Money open, Money part) {
    m_footerModel->setHeaderData(
        Number, Qt::Horizontal,
        QString(S("合计: ") + QString::number(topLevelItemCount()) + S(" 项")));
    const Money sums[] = {total, before, open, part};
    for (int c = Total; c <= Part; ++c)
        m_footerModel->setHeaderData(c, Qt::Horizontal, HeaderKit::signedMoney(sums[c - Total]));
}

QString SettlementTree::footerText(int column) const {
    return m_footerModel->headerData(column, Qt::Horizontal).toString();
}

// Does nothing without an item, while parts are read-only, or with no handler. Otherwise it passes
// the bill, the line (-1 for a bill row) and the raw text.
void SettlementTree::typePart(QTreeWidgetItem* item, const QString& text) {
    if (!item || !m_editable || !onPartTyped)
        return;
    const auto [bill, line] = position(item);
    onPartTyped(bill, line, text);
}

void SettlementTree::clickTick(QTreeWidgetItem* item) {
    if (!item || !m_editable)
        return;
    // Done outside writing, so the change reaches onItemChanged like a tick made by the user.
    item->setCheckState(Tick, item->checkState(Tick) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void SettlementTree::clickNumber(QTreeWidgetItem* item) {
    if (!item || item->parent() || !onNumberButton)
        return;
    onNumberButton(position(item).first);
}

void SettlementTree::onItemChanged(QTreeWidgetItem* item, int column) {
    // Only Tick changes made outside writing count.
    if (m_writing || column != Tick)
        return;
    if (!m_editable) {
        // A read-only receipt keeps its ticks as stored.
        writing([&] {
            const bool part =
                Money::fromVariant(item->data(Part, AmountRole)).value_or(Money()) > Money();
            item->setCheckState(Tick, part ? Qt::Checked : Qt::Unchecked);
        });
        return;
    }
    if (onTicked) {
        const auto [bill, line] = position(item);
        onTicked(bill, line);
    }
}

// One list per bill, without its lines: the texts of the columns before Tick, then the tick as "1"
// or "0", then any columns added from ColumnCount on. Columns after Tick and below ColumnCount are
// not included.
QList<QStringList> SettlementTree::rowTexts() const {
    QList<QStringList> rows;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < Tick; ++c)
            cells << item->text(c);
        cells << tickValue(item);
        for (int c = ColumnCount; c < columnCount(); ++c)
            cells << item->text(c);
        rows << cells;
    }
    return rows;
}

// Restores the previous flag instead of clearing it, so nested writes stay suppressed until the
// outermost one ends.
void SettlementTree::writing(const std::function<void()>& rewrite) {
    const bool was = m_writing;
    m_writing = true;
    rewrite();
    m_writing = was;
}

void SettlementTree::followHeader() {
    QHeaderView* top = header();
    // A window that shows its columns in another order has the footer follow.
    for (int v = 0; v < top->count() && v < m_footer->count(); ++v) {
        const int logical = top->logicalIndex(v);
        if (m_footer->visualIndex(logical) != v)
            m_footer->moveSection(m_footer->visualIndex(logical), v);
    }
    for (int c = 0; c < columnCount() && c < m_footer->count(); ++c) {
        const bool hidden = top->isSectionHidden(c);
        m_footer->setSectionHidden(c, hidden);
        if (!hidden)
            m_footer->resizeSection(c, top->sectionSize(c));
    }
    m_footer->setOffset(top->offset());
}

void SettlementTree::updateGeometries() {
    QTreeWidget::updateGeometries();
    // Without a footer only the base geometry is updated. m_placing stops this placement from
    // running again inside its own calls.
    if (!m_footer || m_placing)
        return;
    m_placing = true;
    // The tree keeps its heading's margin on top; the footer takes one at the
    // bottom, between the rows and the horizontal scroll bar, never under it.
    const int top = header()->isHidden() ? 0 : header()->sizeHint().height();
    const int height = m_footer->sizeHint().height();
    setViewportMargins(0, top, 0, height);
    const QRect area = viewport()->geometry();
    // The footer sits right under the viewport and spans its width. One is added because the
    // bottom of a QRect is inclusive.
    m_footer->setGeometry(area.left(), area.bottom() + 1, area.width(), height);
    m_footer->show();
    followHeader();
    m_placing = false;
}

void SettlementTree::scrollContentsBy(int dx, int dy) {
    QTreeWidget::scrollContentsBy(dx, dy);
    // A horizontal scroll moves the footer by the heading's offset so the sums stay under their
    // columns; a vertical scroll leaves it alone.
    if (dx != 0 && m_footer)
        m_footer->setOffset(header()->offset());
}
