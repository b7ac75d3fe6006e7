#include "core/widgets/FooterGrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

namespace {
// A grid on screen whose paint never comes (covered as it was shown) still
// gets its footers.
constexpr int UnpaintedReadMs = 1000;
} // namespace

// The footer strip is a second horizontal header whose section texts are the
// footer figures; it holds no rows.
class FooterModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTexts(const QStringList& texts, const QList<bool>& rightAligned) {
        if (texts.size() != m_texts.size()) {
            beginResetModel();
            m_texts = texts;
            m_right = rightAligned;
            endResetModel();
            return;
        }
        m_texts = texts;
        m_right = rightAligned;
        if (!m_texts.isEmpty())
            emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(m_texts.size()) - 1);
    }
    QString text(int column) const { return m_texts.value(column); }

    int rowCount(const QModelIndex& = {}) const override { return 0; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_texts.size());
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return m_texts.value(section);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue((m_right.value(section) ? Qt::AlignRight : Qt::AlignLeft) |
                                       Qt::AlignVCenter);
        return {};
    }

private:
    QStringList m_texts;
    QList<bool> m_right;
};

FooterGrid::FooterGrid(QWidget* parent) : QTableView(parent) {
    m_footerModel = new FooterModel(this);
    m_footer = new QHeaderView(Qt::Horizontal, this);
    m_footer->setModel(m_footerModel);
    m_footer->setSectionsClickable(false);
    m_footer->setSectionsMovable(false);
    m_footer->setSectionResizeMode(QHeaderView::Fixed);
    m_footer->setHighlightSections(false);
    m_footer->setFocusPolicy(Qt::NoFocus);
    m_footer->setMinimumSectionSize(0);

    QHeaderView* header = horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &FooterGrid::followHeader);
    connect(header, &QHeaderView::sectionMoved, this, &FooterGrid::followHeader);
    connect(header, &QHeaderView::sectionCountChanged, this, &FooterGrid::refreshFooter);
    connect(header, &QHeaderView::geometriesChanged, this, &FooterGrid::followHeader);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { m_footer->setOffset(horizontalHeader()->offset()); });
}

FooterGrid::~FooterGrid() = default;

void FooterGrid::setModel(QAbstractItemModel* model) {
    for (const QMetaObject::Connection& connection : m_modelConnections)
        disconnect(connection);
    m_modelConnections.clear();
    m_values.clear();
    QTableView::setModel(model);
    connectModel();
    refreshFooter();
}

void FooterGrid::connectModel() {
    QAbstractItemModel* source = model();
    if (!source)
        return;
    auto recompute = [this] { refreshFooter(); };
    m_modelConnections << connect(source, &QAbstractItemModel::modelReset, this, recompute)
                       << connect(source, &QAbstractItemModel::rowsInserted, this, recompute)
                       << connect(source, &QAbstractItemModel::rowsRemoved, this, recompute)
                       << connect(source, &QAbstractItemModel::columnsInserted, this, recompute)
                       << connect(source, &QAbstractItemModel::columnsRemoved, this, recompute)
                       << connect(source, &QAbstractItemModel::dataChanged, this, recompute)
                       << connect(source, &QAbstractItemModel::layoutChanged, this, recompute);
}

void FooterGrid::setSummary(int column, const ColumnSummary& summary) {
    m_summaries.insert(column, summary);
    refreshFooter();
}

void FooterGrid::clearSummaries() {
    m_summaries.clear();
    m_values.clear();
    refreshFooter();
}

void FooterGrid::setSummaryValue(int column, const QVariant& value) {
    m_values.insert(column, value);
    refreshFooter();
}

void FooterGrid::clearSummaryValues() {
    m_values.clear();
    refreshFooter();
}

void FooterGrid::readFootersAfterPaint(std::function<void()> read) {
    m_waitingRead = std::move(read);
    readWhenPainted();
}

void FooterGrid::readWhenPainted() {
    const int round = ++m_readRound;
    m_readOnPaint = isVisible() && !viewport()->visibleRegion().isEmpty();
    if (m_readOnPaint) {
        viewport()->update();
        QTimer::singleShot(UnpaintedReadMs, this, [this, round] {
            if (round == m_readRound)
                readWaitingFooters();
        });
        return;
    }
    // A window filled before it is shown is mostly shown before the event
    // loop runs: it then waits for its paint too.
    QTimer::singleShot(0, this, [this, round] {
        if (round != m_readRound)
            return;
        if (isVisible() && !viewport()->visibleRegion().isEmpty())
            readWhenPainted();
        else
            readWaitingFooters();
    });
}

bool FooterGrid::readWaitingFooters() {
    if (!m_waitingRead)
        return false;
    const std::function<void()> read = std::move(m_waitingRead);
    m_waitingRead = nullptr;
    m_readOnPaint = false;
    ++m_readRound;
    read();
    return true;
}

bool FooterGrid::viewportEvent(QEvent* event) {
    const bool handled = QTableView::viewportEvent(event);
    // The rows are painted into the window's buffer now; the buffer reaches
    // the screen once every widget waiting for a paint has had it, before
    // the event loop runs the read.
    if (event->type() == QEvent::Paint && m_readOnPaint && m_waitingRead) {
        QAbstractItemModel* source = model();
        if (!source || source->rowCount() > 0 || !source->canFetchMore({})) {
            m_readOnPaint = false;
            QTimer::singleShot(0, this, [this, round = ++m_readRound] {
                if (round == m_readRound)
                    readWaitingFooters();
            });
        }
    }
    return handled;
}

QString FooterGrid::footerText(int column) const {
    return m_footerModel->text(column);
}

Money FooterGrid::columnSum(int column) const {
    Money total;
    const QAbstractItemModel* source = model();
    if (!source || column < 0 || column >= source->columnCount())
        return total;
    const int rows = source->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QVariant value = source->index(row, column).data(Qt::EditRole);
        if (const std::optional<Money> amount = Money::fromVariant(value))
            total += *amount;
    }
    return total;
}

QString FooterGrid::groupedText(Money value, int decimals) {
    const QString plain = value.toString(decimals);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QString body = negative ? plain.mid(1) : plain;
    const int point = body.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? body : body.left(point);
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole +
           (point < 0 ? QString() : body.mid(point));
}

QString FooterGrid::computeText(int column) const {
    const auto found = m_summaries.constFind(column);
    if (found == m_summaries.constEnd())
        return {};
    const ColumnSummary& summary = *found;
    const auto given = m_values.constFind(column);
    switch (summary.kind) {
    case SummaryKind::None:
        return {};
    case SummaryKind::Text:
        return summary.text;
    case SummaryKind::Count: {
        const qint64 rows = given != m_values.constEnd() ? given->toLongLong()
                                                         : (model() ? model()->rowCount() : 0);
        return summary.prefix + QString::number(rows);
    }
    case SummaryKind::Sum: {
        // A figure given for the whole list stands; only a list without one
        // sums the rows it holds (never reading the rest of a paged list).
        const Money total = given != m_values.constEnd()
                                ? Money::fromVariant(*given).value_or(Money())
                                : columnSum(column);
        return summary.prefix +
               (summary.format ? summary.format(total) : groupedText(total, summary.decimals));
    }
    }
    return {};
}

void FooterGrid::refreshFooter() {
    const int columns = model() ? model()->columnCount() : 0;
    QStringList texts;
    QList<bool> right;
    for (int column = 0; column < columns; ++column) {
        texts.append(computeText(column));
        right.append(m_summaries.value(column).kind == SummaryKind::Sum);
    }
    const bool countChanged = texts.size() != m_footer->count();
    m_footerModel->setTexts(texts, right);
    if (countChanged)
        followHeader();
}

void FooterGrid::followHeader() {
    QHeaderView* header = horizontalHeader();
    const int count = std::min(header->count(), m_footer->count());
    // Visual order first, then sizes and hidden state, so the strip mirrors the header.
    for (int visual = 0; visual < count; ++visual) {
        const int logical = header->logicalIndex(visual);
        const int current = m_footer->visualIndex(logical);
        if (current != visual && current >= 0)
            m_footer->moveSection(current, visual);
    }
    for (int logical = 0; logical < count; ++logical) {
        // A header hides a section by first sizing it to 0 and only then
        // marking it hidden, so a section of size 0 counts as hidden here.
        const bool hidden = header->isSectionHidden(logical) || header->sectionSize(logical) == 0;
        if (m_footer->isSectionHidden(logical) != hidden)
            m_footer->setSectionHidden(logical, hidden);
        if (!hidden && m_footer->sectionSize(logical) != header->sectionSize(logical))
            m_footer->resizeSection(logical, header->sectionSize(logical));
    }
    m_footer->setOffset(header->offset());
}

void FooterGrid::setFooterVisible(bool visible) {
    m_footerShown = visible;
    updateGeometries();
}

bool FooterGrid::isFooterVisible() const {
    return m_footerShown;
}

void FooterGrid::updateGeometries() {
    // Our own change of the margins lays the view out again and calls here;
    // the base class then runs from below, not from inside that change.
    if (m_placing)
        return;
    QTableView::updateGeometries();
    // The base class keeps no bottom margin: the footer's strip goes back
    // below the rows. A strip set from outside the base class's own layout
    // would be reset by its next run, so that run follows at once: its reset
    // then changes the rows' area and this strip is set again from inside it,
    // before the base class measures its scroll ranges.
    const int height = m_footerShown ? m_footer->sizeHint().height() : 0;
    if (viewportMargins().bottom() != height) {
        keepFooterStrip(height);
        QTableView::updateGeometries();
        keepFooterStrip(height);
    }
    const QRect area = viewport()->geometry();
    m_footer->setGeometry(area.left(), area.bottom() + 1, area.width(), height);
    m_footer->setVisible(m_footerShown);
    followHeader();
}

void FooterGrid::keepFooterStrip(int height) {
    const QMargins margins = viewportMargins();
    if (margins.bottom() == height)
        return;
    m_placing = true;
    setViewportMargins(margins.left(), margins.top(), margins.right(), height);
    m_placing = false;
}

void FooterGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0)
        m_footer->setOffset(horizontalHeader()->offset());
}
