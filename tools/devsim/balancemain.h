#pragma once

#include <QStringList>

// floka-devsim balance ...: the chick balance for people. Returns the exit code.
int runBalanceCommand(const QStringList& args);
