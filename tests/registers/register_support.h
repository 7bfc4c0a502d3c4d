// A small register fixture: a data folder with every table of the office (and the
// mention models), in a temporary program folder. Births, marriages and deaths
// run their store tests over it.
#pragma once

#include "registers/common/act_record.h"
#include "registers/common/act_writer.h"

#include "dbase/test_support.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QVariant>

namespace registers_test {

class RegisterFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static int thisYear() { return QDate::currentDate().year(); }
    // Rows of `table` (a COUNT(*), optionally with a condition on ?1).
    static qint64 count(const QString& table, const QString& where = QString(), qint64 value = 0);

    testing_support::TempDir tmp_;
};

// A valid personal code for sex digit `s` born on `born`, with order number `order`.
QString MakeCnp(int s, const QDate& born, int order = 123);

// Puts a table row's value into a record: a whole number, a date or a text.
inline void SetValue(orvelin::registers::ActRecord& r, const QString& field, const QVariant& value) {
    if (value.typeId() == QMetaType::LongLong) r.set(field, value.toLongLong());
    else if (value.typeId() == QMetaType::QDate) r.set(field, value.toDate());
    else r.set(field, value.toString());
}

// The first problem the editor of a register finds in `record`, checked as the
// editor checks it (cleaned and shaped first); `ask` answers the questions.
std::optional<orvelin::registers::Problem> CheckAct(const orvelin::registers::RegisterDescription& description,
                                                    const orvelin::registers::RegisterRules& rules,
                                                    const orvelin::registers::ActRecord& record,
                                                    orvelin::registers::CheckContext context = {},
                                                    const orvelin::registers::Ask& ask = {});

// Acts that pass every check of their editor: a boy born in Romania; two Romanian
// spouses with their codes; a Romanian man born on `born`.
orvelin::registers::ActRecord BirthAct(qint64 volume, qint64 number, const QDate& actDate);
orvelin::registers::ActRecord MarriageAct(qint64 volume, qint64 number, const QDate& actDate, const char* letter = "");
orvelin::registers::ActRecord DeathAct(qint64 volume, qint64 number, const QDate& actDate,
                                       const QDate& born = QDate(1950, 4, 12));

}  // namespace registers_test
