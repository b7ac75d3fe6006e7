/*
 * Evaluates a parsed wage statement's tree one row at a time under SQL-like rules: NULL spreads
 * through most operators, NOT, AND, OR, IN and BETWEEN are three-valued, integers stay 64-bit with
 * overflow checks, and other numbers are exact Decimals. An Evaluator is built once per tree and
 * converts that tree's literals up front. picks() tests the tree's condition on a row and value()
 * gives one assignment's value; both point m_row at the row and recurse through evaluate(), which
 * dispatches on the node kind. The first error goes through fail() into m_fault, after which every
 * later node yields NULL and both entry points answer nothing. The free helpers render values as
 * text, order texts without regard to case, and match LIKE patterns.
 */
#include "staff/WageEvaluator.h"

#include "staff/WageTypes.h"

#include <limits>

namespace WageFormula {

namespace {

// The reasons that fail() records for the two arithmetic faults.
const QString DivisionByZero = QStringLiteral("除数为零");
const QString OutOfRange = QStringLiteral("计算结果超出范围");

bool isNumber(const Value& value) {
    return value.type == ValueType::Integer || value.type == ValueType::Decimal;
}

// Case folding first and then code points, so comparisons and LIKE ignore case and count a
// character outside the basic plane as one, not as two UTF-16 units.
QList<uint> folded(const QString& text) {
    return text.toCaseFolded().toUcs4();
}

} // namespace

Value Value::ofInteger(qint64 value) {
    Value result;
    result.type = ValueType::Integer;
    result.integer = value;
    return result;
}

Value Value::ofDecimal(Decimal value) {
    Value result;
    result.type = ValueType::Decimal;
    result.decimal = value;
    return result;
}

// A text value never holds a null QString: '' is a text apart from NULL,
// and a null QString reads as NULL to the drivers and as equal to ''.
Value Value::ofText(const QString& value) {
    Value result;
    result.type = ValueType::Text;
    result.text = value.isNull() ? QStringLiteral("") : value;
    return result;
}

Value Value::ofTruth(bool value) {
    Value result;
    result.type = ValueType::Truth;
    result.truth = value;
    return result;
}

// Values of different types are never equal here, so an integer 1 and a decimal 1 differ, while
// two NULLs are equal.
bool operator==(const Value& a, const Value& b) {
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case ValueType::Integer:
        return a.integer == b.integer;
    case ValueType::Decimal:
        return a.decimal == b.decimal;
    case ValueType::Text:
    case ValueType::Literal:
        // QString takes a null and an empty text as equal; NULL is no text.
        return a.text == b.text && a.text.isNull() == b.text.isNull();
    case ValueType::Truth:
        return a.truth == b.truth;
    case ValueType::Null:
        break;
    }
    return true;
}

// How a value reads where text is wanted (||, LIKE, CAST to text). A decimal is shown rounded to
// four places, so 1/3 reads "0.3333" and 10.5 reads "10.5". NULL gives a null QString.
QString textOf(const Value& value) {
    switch (value.type) {
    case ValueType::Integer:
        return QString::number(value.integer);
    case ValueType::Decimal: {
        const std::optional<Decimal> four = value.decimal.rounded(4);
        return four ? four->toString() : numberText(value.decimal.toString());
    }
    case ValueType::Truth:
        return value.truth ? QStringLiteral("true") : QStringLiteral("false");
    case ValueType::Text:
    case ValueType::Literal:
        return value.text;
    case ValueType::Null:
        break;
    }
    return QString();
}

// Orders by case-folded code points, and a proper prefix comes first: "abc" against "ABD" is -1,
// and "ab" against "abc" is -1.
int compareTexts(const QString& a, const QString& b) {
    const QList<uint> left = folded(a);
    const QList<uint> right = folded(b);
    const qsizetype common = qMin(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i)
        if (left.at(i) != right.at(i))
            return left.at(i) < right.at(i) ? -1 : 1;
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

// LIKE without an escape character and without regard to case: % matches any run and _ exactly one
// character. On a mismatch the scan backs up to the last %, lets it swallow one more character,
// and tries again. For "abc" against "a%c", a matches and % is noted; c fails against b, so %
// takes the b and c then matches.
bool likeMatches(const QString& text, const QString& pattern) {
    const QList<uint> s = folded(text);
    const QList<uint> p = folded(pattern);
    qsizetype si = 0, pi = 0, star = -1, resume = 0;
    while (si < s.size()) {
        if (pi < p.size() && p.at(pi) == u'%') {
            star = pi++;
            resume = si;
        } else if (pi < p.size() && (p.at(pi) == u'_' || p.at(pi) == s.at(si))) {
            ++si;
            ++pi;
        } else if (star >= 0) {
            // The last "%" takes one more character and the rest is tried again.
            pi = star + 1;
            si = ++resume;
        } else {
            return false;
        }
    }
    // Any % left at the end of the pattern matches the empty rest.
    while (pi < p.size() && p.at(pi) == u'%')
        ++pi;
    return pi == p.size();
}

// Literal values are built once and indexed like the nodes, and other nodes keep a NULL slot. A
// decimal literal that Decimal::parse refuses stays NULL.
Evaluator::Evaluator(const Tree& tree) : m_tree(tree), m_literals(tree.nodes.size()) {
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
        const Node& node = tree.nodes[i];
        if (node.kind == Node::String) {
            m_literals[i] = Value::ofText(node.text);
        } else if (node.kind == Node::Number) {
            if (node.type == ValueType::Integer)
                m_literals[i] = Value::ofInteger(node.text.toLongLong());
            else if (const std::optional<Decimal> value = Decimal::parse(node.text))
                m_literals[i] = Value::ofDecimal(*value);
        }
    }
}

// A condition index below 0 means there is no condition, so every row is picked. A NULL or
// non-truth result does not pick the row, and a fault answers nothing.
std::optional<bool> Evaluator::picks(const Row& row) {
    if (m_tree.condition < 0)
        return true;
    // Item nodes read their cells through this pointer during the evaluation below.
    m_row = &row;
    const Value condition = evaluate(m_tree.condition);
    // m_fault is not cleared anywhere in this file, so after one fault every later picks() and
    // value() on this evaluator answers nothing.
    if (!m_fault.isEmpty())
        return std::nullopt;
    return condition.type == ValueType::Truth && condition.truth;
}

std::optional<Value> Evaluator::value(const Row& row, qsizetype k) {
    m_row = &row;
    Value value = evaluate(m_tree.assignments.at(k).value);
    if (!m_fault.isEmpty())
        return std::nullopt;
    return value;
}

// Only the first reason is kept. The NULL it returns lets each caller unwind, and evaluate()
// refuses further work from then on.
Value Evaluator::fail(const QString& why) {
    if (m_fault.isEmpty())
        m_fault = why;
    return {};
}

Value Evaluator::evaluate(int index) {
    // Once a fault is recorded every node yields NULL, so the callers above unwind without
    // computing more; a missing child, with an index below 0, is NULL too.
    if (!m_fault.isEmpty() || index < 0)
        return {};
    const Node& node = m_tree.nodes[size_t(index)];
    switch (node.kind) {
    case Node::Number:
    case Node::String:
        return m_literals[size_t(index)];
    case Node::Null:
        return {};
    case Node::Item:
        // A column index outside the row reads as NULL.
        return node.column >= 0 && node.column < m_row->size() ? m_row->at(node.column) : Value{};
    case Node::Sign: {
        const Value value = evaluate(node.children.at(0));
        if (value.isNull() || node.text == QStringLiteral("+"))
            return value;
        if (value.type == ValueType::Integer) {
            // Negating the smallest qint64 has no 64-bit result.
            if (value.integer == std::numeric_limits<qint64>::min())
                return fail(OutOfRange);
            return Value::ofInteger(-value.integer);
        }
        // A text operand is parsed as a number, and one that is not numeric records a fault.
        const std::optional<Decimal> decimal = decimalOf(value);
        return decimal ? Value::ofDecimal(decimal->negated()) : Value{};
    }
    case Node::Not: {
        const Value value = evaluate(node.children.at(0));
        // Three-valued: NOT of NULL or of a non-truth is NULL.
        return value.type == ValueType::Truth ? Value::ofTruth(!value.truth) : Value{};
    }
    case Node::Binary:
        return binary(node);
    case Node::IsNull: {
        const Value value = evaluate(node.children.at(0));
        // Never NULL itself; negated turns IS NULL into IS NOT NULL.
        return Value::ofTruth(value.isNull() != node.negated);
    }
    case Node::In:
        return in(node);
    case Node::Between:
        return between(node);
    case Node::Like:
        return like(node);
    case Node::Case:
        return caseExpression(node);
    case Node::Coalesce:
        // Arguments are tried in order, and those after the first non-NULL one are not evaluated.
        for (int child : node.children) {
            const Value value = evaluate(child);
            if (!value.isNull())
                return converted(value, node.type);
        }
        return {};
    case Node::Round:
        return round(node);
    case Node::Abs:
        return abs(node);
    case Node::Cast:
        return cast(node);
    }
    return {};
}

Value Evaluator::binary(const Node& node) {
    const QString& op = node.text;
    // Dispatched before either side is evaluated, so logical() can skip the right side.
    if (op == QStringLiteral("AND") || op == QStringLiteral("OR"))
        return logical(node);
    const Value left = evaluate(node.children.at(0));
    const Value right = evaluate(node.children.at(1));
    // Any NULL operand makes arithmetic, || and comparisons NULL.
    if (!m_fault.isEmpty() || left.isNull() || right.isNull())
        return {};
    if (op == QStringLiteral("||"))
        return Value::ofText(textOf(left) + textOf(right));
    if (op == QStringLiteral("+") || op == QStringLiteral("-") || op == QStringLiteral("*") ||
        op == QStringLiteral("/") || op == QStringLiteral("%"))
        return arithmetic(op, left, right);
    return comparison(op, left, right);
}

// AND and OR from the left: a false left side decides AND and a true one
// OR without the right side.
Value Evaluator::logical(const Node& node) {
    const bool conjunction = node.text == QStringLiteral("AND");
    const Value left = evaluate(node.children.at(0));
    if (left.type == ValueType::Truth && left.truth != conjunction)
        return left;
    const Value right = evaluate(node.children.at(1));
    if (right.type == ValueType::Truth && right.truth != conjunction)
        return right;
    // Reached only when neither side decided: AND of true and NULL is NULL, while AND of false and
    // NULL was already answered false above.
    if (left.isNull() || right.isNull())
        return {};
    return Value::ofTruth(conjunction);
}

// Integers stay integers (a quotient cut toward zero, a remainder with the
// dividend's sign); with a decimal the arithmetic is exact decimal.
Value Evaluator::arithmetic(const QString& op, const Value& left, const Value& right) {
    // The operator is told by its first character; anything other than +, - or * goes to the
    // division branch, where / and % are told apart again.
    const QChar sign = op.at(0);
    if (left.type == ValueType::Integer && right.type == ValueType::Integer) {
        const qint64 a = left.integer;
        const qint64 b = right.integer;
        qint64 result = 0;
        bool overflow = false;
        if (sign == u'+') {
            overflow = __builtin_add_overflow(a, b, &result);
        } else if (sign == u'-') {
            overflow = __builtin_sub_overflow(a, b, &result);
        } else if (sign == u'*') {
            overflow = __builtin_mul_overflow(a, b, &result);
        } else {
            if (b == 0)
                return fail(DivisionByZero);
            // Division by -1 is handled apart because the smallest qint64 divided by -1 has no
            // 64-bit result and its remainder is undefined in C++. Here 7 / -1 is -7, and a
            // remainder by -1 is always 0.
            if (b == -1) {
                overflow = sign == u'/' && a == std::numeric_limits<qint64>::min();
                result = sign == u'/' && !overflow ? -a : 0;
            } else {
                // C++ division cuts toward zero: -7 / 2 is -3 and -7 % 2 is -1.
                result = sign == u'/' ? a / b : a % b;
            }
        }
        return overflow ? fail(OutOfRange) : Value::ofInteger(result);
    }
    // A mix of integer and decimal, or a text beside a number, goes through Decimal. When a or b
    // is missing, decimalOf has already recorded why.
    const std::optional<Decimal> a = decimalOf(left);
    const std::optional<Decimal> b = decimalOf(right);
    if (!a || !b)
        return {};
    // Zero is tested here so the fault names division by zero rather than the out-of-range reason
    // an empty result would give.
    if ((sign == u'/' || sign == u'%') && b->isZero())
        return fail(DivisionByZero);
    std::optional<Decimal> result;
    if (sign == u'+')
        result = a->plus(*b);
    else if (sign == u'-')
        result = a->minus(*b);
    else if (sign == u'*')
        result = a->times(*b);
    else if (sign == u'/')
        result = a->dividedBy(*b);
    else
        result = a->remainder(*b);
    // Any other empty result means the figure left Decimal's range.
    return result ? Value::ofDecimal(*result) : fail(OutOfRange);
}

Value Evaluator::comparison(const QString& op, const Value& left, const Value& right) {
    const std::optional<int> order = compare(left, right);
    if (!order)
        return {};
    const int c = *order;
    if (op == QStringLiteral("="))
        return Value::ofTruth(c == 0);
    if (op == QStringLiteral("<>") || op == QStringLiteral("!="))
        return Value::ofTruth(c != 0);
    if (op == QStringLiteral("<"))
        return Value::ofTruth(c < 0);
    if (op == QStringLiteral(">"))
        return Value::ofTruth(c > 0);
    if (op == QStringLiteral("<="))
        return Value::ofTruth(c <= 0);
    // This last return answers >= and any operator not matched above.
    return Value::ofTruth(c >= 0);
}

// Numbers exactly (a quoted number beside one is read as a number), texts
// without regard to case, truths false before true.
std::optional<int> Evaluator::compare(const Value& left, const Value& right) {
    if (!m_fault.isEmpty() || left.isNull() || right.isNull())
        return std::nullopt;
    if (left.type == ValueType::Integer && right.type == ValueType::Integer)
        return left.integer < right.integer ? -1 : (left.integer > right.integer ? 1 : 0);
    // With a number on either side, both go through decimalOf: '12' = 12 is true, and 'abc' = 1
    // records a fault instead of answering false.
    if (isNumber(left) || isNumber(right)) {
        const std::optional<Decimal> a = decimalOf(left);
        const std::optional<Decimal> b = decimalOf(right);
        if (!a || !b)
            return std::nullopt;
        return a->compare(*b);
    }
    if (left.type == ValueType::Truth || right.type == ValueType::Truth)
        return int(left.truth) - int(right.truth);
    return compareTexts(left.text, right.text);
}

Value Evaluator::in(const Node& node) {
    const Value left = evaluate(node.children.at(0));
    // A NULL left side makes the whole IN NULL, whatever the list holds.
    if (left.isNull())
        return {};
    bool unknown = false;
    for (qsizetype i = 1; i < node.children.size(); ++i) {
        const std::optional<int> order = compare(left, evaluate(node.children.at(i)));
        if (!m_fault.isEmpty())
            return {};
        if (order && *order == 0)
            return Value::ofTruth(!node.negated);
        // An item that cannot be compared leaves the answer unknown unless a later item matches: 2
        // IN (1, NULL) is NULL, and 1 IN (1, NULL) is true.
        unknown = unknown || !order;
    }
    return unknown ? Value{} : Value::ofTruth(node.negated);
}

Value Evaluator::between(const Node& node) {
    const Value value = evaluate(node.children.at(0));
    const std::optional<int> low = compare(value, evaluate(node.children.at(1)));
    if (!m_fault.isEmpty())
        return {};
    // A bound that decides on its own wins over an unknown other bound: 5 BETWEEN NULL AND 3 is
    // false because 5 > 3, while 2 BETWEEN NULL AND 3 is NULL.
    if (low && *low < 0)
        return Value::ofTruth(node.negated);
    const std::optional<int> high = compare(value, evaluate(node.children.at(2)));
    if (!m_fault.isEmpty())
        return {};
    if (high && *high > 0)
        return Value::ofTruth(node.negated);
    if (!low || !high)
        return {};
    return Value::ofTruth(!node.negated);
}

Value Evaluator::like(const Node& node) {
    const Value text = evaluate(node.children.at(0));
    const Value pattern = evaluate(node.children.at(1));
    if (!m_fault.isEmpty() || text.isNull() || pattern.isNull())
        return {};
    // Both sides become text first, so a number is matched by its text and a decimal by its
    // four-place form.
    return Value::ofTruth(likeMatches(textOf(text), textOf(pattern)) != node.negated);
}

Value Evaluator::caseExpression(const Node& node) {
    const QList<int>& children = node.children;
    qsizetype i = 0;
    // The children are an optional operand, then WHEN and THEN in pairs, then an optional ELSE;
    // pairsEnd stops the pair loop before the ELSE.
    const Value operand = node.simple ? evaluate(children.at(i++)) : Value{};
    const qsizetype pairsEnd = children.size() - (node.hasElse ? 1 : 0);
    for (; i + 1 < pairsEnd; i += 2) {
        const Value when = evaluate(children.at(i));
        if (!m_fault.isEmpty())
            return {};
        // A simple CASE matches only when compare() gives 0, so a NULL operand or a NULL WHEN
        // never matches. compare() can also record a fault, which the next check catches.
        const bool taken = node.simple ? compare(operand, when) == std::optional<int>(0)
                                       : when.type == ValueType::Truth && when.truth;
        if (!m_fault.isEmpty())
            return {};
        // Only the chosen branch is evaluated, and its value takes the CASE's type.
        if (taken)
            return converted(evaluate(children.at(i + 1)), node.type);
    }
    if (node.hasElse)
        return converted(evaluate(children.constLast()), node.type);
    // When no branch is taken and there is no ELSE, the result is NULL.
    return {};
}

Value Evaluator::round(const Node& node) {
    const Value value = evaluate(node.children.at(0));
    if (value.isNull())
        return {};
    const std::optional<Decimal> decimal = decimalOf(value);
    if (!decimal)
        return {};
    // places may be negative, so ROUND(154, -1) is 150. The result is a decimal even for an
    // integer input.
    const std::optional<Decimal> rounded = decimal->rounded(node.places);
    return rounded ? Value::ofDecimal(*rounded) : fail(OutOfRange);
}

Value Evaluator::abs(const Node& node) {
    const Value value = evaluate(node.children.at(0));
    if (value.type == ValueType::Integer) {
        // The magnitude of the smallest qint64 has no 64-bit form.
        if (value.integer == std::numeric_limits<qint64>::min())
            return fail(OutOfRange);
        return Value::ofInteger(qAbs(value.integer));
    }
    if (value.isNull())
        return {};
    const std::optional<Decimal> decimal = decimalOf(value);
    return decimal ? Value::ofDecimal(decimal->abs()) : Value{};
}

Value Evaluator::cast(const Node& node) {
    const Value value = evaluate(node.children.at(0));
    if (value.isNull())
        return {};
    const QString& target = node.text;
    // Rounds half away from zero to a whole number, so 2.5 becomes 3 and -2.5 becomes -3. A value
    // beyond 64 bits records a fault.
    if (target == QStringLiteral("INTEGER") || target == QStringLiteral("INT")) {
        if (value.type == ValueType::Integer)
            return value;
        const std::optional<Decimal> decimal = decimalOf(value);
        if (!decimal)
            return {};
        const std::optional<Decimal> whole = decimal->rounded(0);
        const std::optional<qint64> integer = whole ? whole->toInteger() : std::nullopt;
        return integer ? Value::ofInteger(*integer) : fail(OutOfRange);
    }
    if (target == QStringLiteral("NUMERIC") || target == QStringLiteral("DECIMAL")) {
        std::optional<Decimal> decimal = decimalOf(value);
        if (!decimal || node.size.isEmpty())
            return decimal ? Value::ofDecimal(*decimal) : Value{};
        // NUMERIC(p, s): s places, p - s whole digits at most.
        const int places = node.size.value(1);
        // With only p given, size.value(1) is 0 and the value rounds to a whole number. NUMERIC(5,
        // 2) of 999.995 rounds to 1000.00, which reaches the limit 10^3 and records a fault.
        decimal = decimal->rounded(places);
        const std::optional<Decimal> limit =
            Decimal::parse(QStringLiteral("1e%1").arg(node.size.first() - places));
        // When 10^(p - s) is itself out of range, limit is empty and only the rounding can fail.
        if (!decimal || (limit && decimal->abs().compare(*limit) >= 0))
            return fail(OutOfRange);
        return Value::ofDecimal(*decimal);
    }
    // Every other target yields text. Its length is counted in code points against the first size,
    // so a three-character text cast to a size of 2 records a fault.
    const QString text = textOf(value);
    if (!node.size.isEmpty() && text.toUcs4().size() > node.size.first())
        return fail(
            QStringLiteral("CAST 到%1(%2)的文字超出长度").arg(target).arg(node.size.first()));
    return Value::ofText(text);
}

// A text must parse as a number. Every other type, NULL included, takes the default branch and
// records a fault, which is why callers rule out NULL first.
std::optional<Decimal> Evaluator::decimalOf(const Value& value) {
    switch (value.type) {
    case ValueType::Integer:
        return Decimal::fromInteger(value.integer);
    case ValueType::Decimal:
        return value.decimal;
    case ValueType::Text:
    case ValueType::Literal:
        if (const std::optional<Decimal> parsed = Decimal::parse(value.text))
            return parsed;
        fail(QStringLiteral("文字'%1'不是数值").arg(value.text));
        return std::nullopt;
    default:
        fail(QStringLiteral("条件的真假被当作数值使用"));
        return std::nullopt;
    }
}

// What COALESCE and CASE yield takes the type the type reading gave them:
// an integer beside a decimal becomes a decimal, a quoted number beside a
// number a number.
Value Evaluator::converted(const Value& value, ValueType type) {
    // NULL, and any value after a fault, passes through unchanged.
    if (value.isNull() || !m_fault.isEmpty())
        return value;
    // An integer 3 in a decimal-typed CASE becomes the decimal 3 exactly.
    if (type == ValueType::Decimal && value.type != ValueType::Decimal) {
        const std::optional<Decimal> decimal = decimalOf(value);
        return decimal ? Value::ofDecimal(*decimal) : Value{};
    }
    // Only a whole value converts to an integer: '3' becomes 3, while 2.5 or '2.5' records a
    // fault.
    if (type == ValueType::Integer && value.type != ValueType::Integer) {
        const std::optional<Decimal> decimal = decimalOf(value);
        const std::optional<qint64> integer = decimal ? decimal->toInteger() : std::nullopt;
        if (!integer)
            return fail(QStringLiteral("文字'%1'不是整数").arg(textOf(value)));
        return Value::ofInteger(*integer);
    }
    return value;
}

} // namespace WageFormula
