#pragma once

#include <QAbstractItemModelTester>

#include <memory>

// Qt's model checker on the model for as long as the result lives: every change the model
// announces is checked against what it reports, and a broken promise fails the test.
inline std::unique_ptr<QAbstractItemModelTester> checkModel(QAbstractItemModel *model)
{
    return std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::QtTest);
}
