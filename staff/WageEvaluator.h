#pragma once

#include "staff/WageDecimal.h"
#include "staff/WageExpression.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace WageFormula {

// One value a statement computes or a cell of the sheet holds.
struct Value {
    ValueType type = ValueType::Null; // Null, Integer, Decimal, Text or Truth
    qint64 integer = 0;
    Decimal decimal;
    bool truth = false;
    QString text;

    static Value ofInteger(qint64 value);
    static Value ofDecimal(Decimal value);
    static Value ofText(const QString& value);
    static Value ofTruth(bool value);
    bool isNull() const { return type == ValueType::Null; }
    friend bool operator==(const Value& a, const Value& b);
};

// A row of the sheet as statements read it: one value per item, at the
// places the run bound the tree's items to.
using Row = QList<Value>;

// Evaluates one typed and bound statement over rows, with SQL's NULL and
// three-valued logic, the same on both backends. Only what is taken is
// evaluated: CASE its chosen branch, COALESCE up to its first value, AND
// and OR from the left until the answer is known. A division by zero, a
// figure out of range or a text that is no number stops the evaluation;
// `fault` then says why in words.
class Evaluator {
public:
    explicit Evaluator(const Tree& tree);

    // Whether the WHERE part picks the row (true for a statement without one).
    std::optional<bool> picks(const Row& row);
    // The value of the SET list's assignment `k` over the row as it stands.
    std::optional<Value> value(const Row& row, qsizetype k);
    const QString& fault() const { return m_fault; }

private:
    Value evaluate(int index);
    Value binary(const Node& node);
    Value logical(const Node& node);
    Value arithmetic(const QString& op, const Value& left, const Value& right);
    Value comparison(const QString& op, const Value& left, const Value& right);
    Value in(const Node& node);
    Value between(const Node& node);
    Value like(const Node& node);
    Value caseExpression(const Node& node);
    Value round(const Node& node);
    Value abs(const Node& node);
    Value cast(const Node& node);
    // <0, 0 or >0; nothing when either side is NULL or a fault stopped it.
    std::optional<int> compare(const Value& left, const Value& right);
    std::optional<Decimal> decimalOf(const Value& value);
    Value converted(const Value& value, ValueType type);
    Value fail(const QString& why);

    const Tree& m_tree;
    std::vector<Value> m_literals; // the value of each literal node
    const Row* m_row = nullptr;
    QString m_fault;
};

// A value as text in the one form numbers take (`numberText`).
QString textOf(const Value& value);

// Texts compared without regard to case, by Unicode case folding: <0, 0, >0.
int compareTexts(const QString& a, const QString& b);

// LIKE without regard to case: "%" any run of characters, "_" one; every
// other character, a backslash too, stands for itself.
bool likeMatches(const QString& text, const QString& pattern);

} // namespace WageFormula
