#pragma once

#include "core/platform/Money.h"

#include <QHash>
#include <QTableView>
#include <QVariant>
#include <functional>

class QHeaderView;
class FooterModel;

// What the footer cell under a column shows.
enum class SummaryKind { None, Sum, Count, Text };

struct ColumnSummary {
    SummaryKind kind = SummaryKind::None;
    QString prefix;   // shown before the figure ("记录为: ", "总金额为: ")
    int decimals = 2; // places of a sum, with thousands separators
    QString text;     // the whole footer text of SummaryKind::Text
    // A sum shown through this instead of `decimals` (a display mask in force).
    std::function<QString(const Money&)> format;

    static ColumnSummary sum(const QString& prefix, int decimals = 2) {
        return {SummaryKind::Sum, prefix, decimals, {}, {}};
    }
    static ColumnSummary count(const QString& prefix) {
        return {SummaryKind::Count, prefix, 0, {}, {}};
    }
    static ColumnSummary fixed(const QString& text) { return {SummaryKind::Text, {}, 0, text, {}}; }
    static ColumnSummary formattedSum(const QString& prefix,
                                      std::function<QString(const Money&)> format) {
        return {SummaryKind::Sum, prefix, 2, {}, std::move(format)};
    }
};

// The one grid with footer sums: a table view over any model, with a footer
// strip under the rows that follows the columns as they are resized, moved,
// hidden and scrolled.
//
// Sums read each cell's Qt::EditRole value as an exact amount (Money: numbers
// and decimal texts; anything else counts 0); counts are the model's rows.
// Both see only the rows the model holds: over a model that fetches lazily
// (canFetchMore), either fetch everything first or compute the figure with an
// SQL aggregate and hand it in with setSummaryValue(), which then wins.
class FooterGrid : public QTableView {
    Q_OBJECT
public:
    explicit FooterGrid(QWidget* parent = nullptr);
    ~FooterGrid() override;

    void setModel(QAbstractItemModel* model) override;

    void setSummary(int column, const ColumnSummary& summary);
    void clearSummaries();
    // A figure computed by the caller (an aggregate over the whole list).
    void setSummaryValue(int column, const QVariant& value);
    void clearSummaryValues();

    // Footers that read far more than the first page (an aggregate over the
    // whole list) are read once the rows the grid holds have been painted, so
    // the clerk sees the page without waiting for them. A grid not on screen
    // reads them when the event loop next runs. A later call replaces a read
    // still waiting.
    void readFootersAfterPaint(std::function<void()> read);
    // The read still waiting, run now (an export or a print needs the
    // figures); false when none waits.
    bool readWaitingFooters();
    bool footersWaiting() const { return bool(m_waitingRead); }

    // The footer's text under a column, as shown.
    QString footerText(int column) const;
    // Whether a column has a footer figure at all.
    bool hasSummary(int column) const { return m_summaries.contains(column); }
    // The exact sum of a column over the rows the model holds.
    Money columnSum(int column) const;

    QHeaderView* footer() const { return m_footer; }
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;

    // "1,234.50": a figure as footers and money columns show it.
    static QString groupedText(Money value, int decimals);

public slots:
    // Recomputes every footer figure (the model's signals do this on their own).
    void refreshFooter();

protected:
    void updateGeometries() override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void followHeader();
    // The bottom viewport margin that holds the footer strip.
    void keepFooterStrip(int height);
    void connectModel();
    QString computeText(int column) const;
    // The waiting read after the grid's next paint; off screen, when the
    // event loop next runs.
    void readWhenPainted();

    FooterModel* m_footerModel = nullptr;
    QHeaderView* m_footer = nullptr;
    QHash<int, ColumnSummary> m_summaries;
    QHash<int, QVariant> m_values;
    QList<QMetaObject::Connection> m_modelConnections;
    bool m_footerShown = true;
    bool m_placing = false;
    std::function<void()> m_waitingRead;
    int m_readRound = 0; // a replaced read never runs
    bool m_readOnPaint = false;
};
