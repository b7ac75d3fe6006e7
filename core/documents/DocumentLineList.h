#pragma once

#include "core/ledger/MyDataStruct.h"

#include <QList>

// The lines of a document as its window keeps them, with the edit states of
// LineState: rows are the lines below Deleted, in list order; a save writes
// New, Changed and Deleted lines and leaves Loaded ones alone. Every document
// (sales, stock, finance) keeps its lines in one of these, so the row
// arithmetic that the editors rely on is written once.
template <class Line> class DocumentLineList {
public:
    const QList<Line>& records() const { return m_lines; }
    // Every record, deleted ones included: what a save walks.
    qsizetype recordCount() const { return m_lines.size(); }
    bool hasRecords() const { return !m_lines.isEmpty(); }
    qsizetype rowCount() const { return LineList::visibleCount(m_lines); }
    // List index of a visible row; -1 when there is no such row.
    qsizetype indexOfRow(qsizetype row) const {
        return row < 0 ? -1 : LineList::indexOfRow(m_lines, row);
    }
    const Line* row(qsizetype row) const {
        const qsizetype index = indexOfRow(row);
        return index < 0 ? nullptr : &m_lines[index];
    }
    // The visible lines, in row order.
    QList<Line> rows() const {
        QList<Line> shown;
        for (const Line& line : m_lines) {
            if (line.EditState < LineState::Deleted)
                shown.append(line);
        }
        return shown;
    }

    // The sum of `value` over the visible lines.
    template <class T, class Value> T sum(Value value) const {
        T total{};
        for (const Line& line : m_lines) {
            if (line.EditState < LineState::Deleted)
                total += value(line);
        }
        return total;
    }

    void append(Line line) {
        line.EditState = LineState::New;
        m_lines.append(std::move(line));
    }
    // Replaces a row's record; a stored line becomes Changed, a new one stays New.
    bool change(qsizetype row, Line line) {
        const qsizetype index = indexOfRow(row);
        if (index < 0)
            return false;
        line.EditState = m_lines[index].EditState;
        LineList::markChanged(line);
        m_lines[index] = std::move(line);
        return true;
    }
    // A new line goes at once; a stored one is kept for the save to delete.
    bool remove(qsizetype row) {
        const qsizetype index = indexOfRow(row);
        if (index < 0)
            return false;
        LineList::deleteLine(m_lines, index);
        return true;
    }
    // The lines of a freshly loaded document (their states as given).
    void assign(QList<Line> lines) { m_lines = std::move(lines); }
    void clear() { m_lines.clear(); }
    // Direct access for the steps that complete every record before a save.
    QList<Line>& records() { return m_lines; }

private:
    QList<Line> m_lines;
};
