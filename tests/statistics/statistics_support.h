// The statistics tests' fixture: a data folder with every table of the office, a
// pinned "today", a few rows of the locality dictionary, and shorthands that write
// acts straight into the register tables.
#pragma once

#include "statistics/kinds.h"
#include "statistics/row.h"

#include "dbase/test_support.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace statistics_test {

using Fields = std::initializer_list<std::pair<const char*, QVariant>>;

class StatisticsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The day the tests live in: a Tuesday in March.
    static QDate today() { return QDate(2025, 3, 18); }

    // Inserts a row into `table`; QDate values go in as dates, numbers as numbers.
    static void insert(const QString& table, Fields fields);
    // An act with the few fields every bulletin copies, plus `more`.
    static void birthAct(qint64 crt, const QDate& date, qint64 nr, const QString& cnp, Fields more = {},
                         const QString& table = QStringLiteral("Nastere"));
    static void marriageAct(qint64 crt, const QDate& date, qint64 nr, Fields more = {});
    static void deathAct(qint64 crt, const QDate& date, qint64 nr, Fields more = {});
    // The dictionary rows the tests rely on: BRASOV in Brasov county, FRANTA, the
    // citizenship MOLDOVENEASCA, the nationalities MAGHIARA and ROMA.
    static void dictionary();

    static qint64 count(const QString& table);
    static orvelin::statistics::Row bulletin(orvelin::statistics::Kind kind, qint64 idext);

    testing_support::TempDir tmp_;
};

}  // namespace statistics_test
