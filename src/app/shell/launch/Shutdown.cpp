/*
 * Runs the steps behind a flag raised beforehand, so a nested call returns at once.
 */
#include "app/shell/launch/Shutdown.h"

#include <QCoreApplication>

void Shutdown::finish()
{
    if (finished_)
        return;
    finished_ = true;
    for (const auto& step : steps_)
        step();
}

void Shutdown::endProcess()
{
    finish();
    QCoreApplication::exit(0);
}
