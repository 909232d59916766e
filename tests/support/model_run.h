#pragma once
// How long a random test against a model runs, and from which start value:
//   DATAMANAGE_MODEL_START  the generator's start value (default: a new one, printed)
//   DATAMANAGE_MODEL_STEPS  how many steps
#include <QRandomGenerator>
#include <QtGlobal>

struct ModelRun {
    quint32 start_value;
    int steps;
};

inline ModelRun model_run(int default_steps)
{
    bool given = false;
    // Unsigned: half the start values printed are beyond an int.
    quint32 start_value = qEnvironmentVariable("DATAMANAGE_MODEL_START").toUInt(&given);
    if (!given)
        start_value = QRandomGenerator::global()->generate();
    const int steps = qEnvironmentVariableIsSet("DATAMANAGE_MODEL_STEPS")
                          ? qEnvironmentVariableIntValue("DATAMANAGE_MODEL_STEPS")
                          : default_steps;
    qInfo("start value %u, %d steps", start_value, steps);
    return {start_value, steps};
}
