#pragma once

#include <QtGlobal>

// The seeded model tests' replay settings: SALES_MODEL_SEED and
// SALES_MODEL_STEPS, each in place of the test's own when set.
namespace ModelRunEnvironment {

inline quint32 seed(quint32 fallback) {
    bool ok = false;
    const quint32 value = qEnvironmentVariable("SALES_MODEL_SEED").toUInt(&ok);
    return ok ? value : fallback;
}

inline int steps(int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("SALES_MODEL_STEPS", &ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace ModelRunEnvironment
