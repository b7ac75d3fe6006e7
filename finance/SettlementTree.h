#pragma once

#include "core/platform/Money.h"

#include <QTreeWidget>
#include <functional>

class QHeaderView;
class QStandardItemModel;

// The bill list of a settlement window (`tlPayItem`): one root row per bill,
// optionally one child row per line, with a footer strip under the rows that
// follows the columns. Columns: 0 number (a button opens the bill), 1 date or
// product, 2 total, 3 settled before, 4 open, 5 this part (typed), 6 the tick,
// 7 hidden: the row's index in its list.
//
// The window owns the records; the tree only shows them. It fills rows with
// addBill/addLine, rewrites them with setRow, and hears the user through
// three callbacks: a typed part, a tick and the number button. While the
// window rewrites rows (inside `writing`) the tick callback is not called.
class SettlementTree : public QTreeWidget {
    Q_OBJECT
public:
    enum Column { Number, Date, Total, Before, Open, Part, Tick, Index, ColumnCount };

    // `captions`: the seven visible columns' headings.
    explicit SettlementTree(const QStringList& captions, QWidget* parent = nullptr);

    // A row's cells; money as Money, shown with the money format in force.
    struct Row {
        QString number;
        QString date;
        Money total;
        Money before;
        Money open;
        Money part;
        int tick = -1; // 1 or 0 as the window decides; -1: ticked when part is above 0
    };
    void clearRows();
    QTreeWidgetItem* addBill(const Row& row);
    QTreeWidgetItem* addLine(QTreeWidgetItem* bill, const Row& row);
    // Rewrites a row from the records: a bill row's number, date, figures
    // and tick; a line row's figures, tick and its settled mark.
    void setRow(QTreeWidgetItem* item, const Row& row);

    // The bill and line index of an item (line -1 for a bill row).
    static std::pair<int, int> position(const QTreeWidgetItem* item);
    QTreeWidgetItem* billItem(int bill) const { return topLevelItem(bill); }
    QTreeWidgetItem* lineItem(int bill, int line) const;
    // "1" when the row's part is above 0, else "0".
    static QString tickValue(const QTreeWidgetItem* item);
    bool ticked(const QTreeWidgetItem* item) const;
    // Parts and ticks read-only or editable (a receipt shown read-only).
    void setPartsEditable(bool editable);
    bool partsEditable() const { return m_editable; }
    // Parts given by ticks alone: the part column takes no typing.
    void setPartsTypable(bool typable) { m_typable = typable; }
    bool partsTypable() const { return m_editable && m_typable; }

    // More columns after the hidden index (a window's own figures); their
    // first index. Their cells are written with setCell, right-aligned.
    int addColumns(const QStringList& captions);
    void setCell(QTreeWidgetItem* item, int column, const QString& text,
                 Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter);
    void setFooterText(int column, const QString& text);

    // The footer: "合计: n 项" and the sums of columns 2 to 5 as the window hands them in.
    void setFooter(Money total, Money before, Money open, Money part);
    QString footerText(int column) const;
    QHeaderView* footer() const { return m_footer; }

    // What the user does, as the window hears it (bill, line: -1 for a bill row).
    std::function<void(int bill, int line, const QString& text)> onPartTyped;
    std::function<void(int bill, int line)> onTicked;
    std::function<void(int bill)> onNumberButton;

    // As the user would: a typed part, a tick, the number button.
    void typePart(QTreeWidgetItem* item, const QString& text);
    void clickTick(QTreeWidgetItem* item);
    void clickNumber(QTreeWidgetItem* item);

    // The visible texts of every bill row (columns 0 to 6 and the added ones), for a change
    // snapshot.
    QList<QStringList> rowTexts() const;

    // Runs `rewrite` with the tick callback off.
    void writing(const std::function<void()>& rewrite);

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void fill(QTreeWidgetItem* item, const Row& row);
    void followHeader();
    void onItemChanged(QTreeWidgetItem* item, int column);

    QHeaderView* m_footer = nullptr;
    QStandardItemModel* m_footerModel = nullptr;
    bool m_writing = false;
    bool m_placing = false;
    bool m_editable = true;
    bool m_typable = true;
};
