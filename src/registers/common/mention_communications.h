// Communications of mentions: the one-page letter, filled from the data folder's
// template Comunicare.rtf, that asks another office to write a mention on an act
// it keeps (the birth act of a person who married or died here), or reports a
// mention written here. This file holds what the letters say, read from the act
// rows, the counties remembered for the destination dialog (ComMent.lst) and the
// writing of a letter or of a batch of letters as one document.
#pragma once

#include "registers/common/act_record.h"
#include "registers/common/papers.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace orvelin {
class TRTFReplace;
}

namespace orvelin::registers {

// ---------------------------------------------------------------- counties

// The counties typed in the destination dialog, one a line, in the data folder.
inline const QString kCountyListFile = QStringLiteral("ComMent.lst");

// The stored counties (nothing when the file is missing or unreadable), in the
// file's order, blank lines left out.
QStringList ReadCountyList();

// Adds `county` to the stored list unless it is there already (letter case
// counts, as the dialog's list shows them): the file is read again under its
// lock, so what another workstation or another dialog stored meanwhile stays,
// and written whole through a new file that replaces the old one, in code page
// 1250. Returns the list as stored. Throws std::runtime_error when the file
// cannot be locked or written, or the county has a character the code page lacks.
QStringList AddCounty(const QString& county);

// ---------------------------------------------------------------- texts

// The office's side of a letter: [JUDET], [CONSILIUL] and the issuer of its acts.
struct SenderOffice {
    QString judet;       // JudetL: the office's county
    QString consiliul;   // UAT: the administrative unit
    QString eliberatDe;  // the issuer text of the settings
};
// From the administration's settings.
SenderOffice CurrentSenderOffice();

// The letter's number, date and addressee.
struct LetterHead {
    QString nr;
    QDate data;
    QString tipConsiliu;   // "LOCAL" or "JUDETEAN"
    QString consiliuDest;  // the receiving council's locality
    QString judetDest;     // its county
};

// [DATAACT]: "anul 2009 luna 03 ziua 05"; an empty date or one before 09.04.1900
// (day number below 100, how an unknown date is often typed) gives the dotted
// "anul ...... luna .... ziua ...." for the clerk to fill in by hand.
QString ActDateText(const QDate& date);

// "fiica" when the sex word begins with "F" in any case, else "fiul".
QString ChildWord(const QString& sex);

// The values of every placeholder of the letter, in the template's order.
TemplateValues LetterValues(const SenderOffice& office, const LetterHead& head);

// A: the selected mention of a birth act; `actEliberatDe` is the authority the
// dialog names ("Act inregistrat de").
TemplateValues BirthMentionLetter(const ActRecord& birth, const QString& mention, const SenderOffice& office,
                                  const LetterHead& head, const QString& actEliberatDe);

// B: the selected mention of a marriage act, written on the husband's side.
TemplateValues MarriageMentionLetter(const ActRecord& marriage, const QString& mention, const SenderOffice& office,
                                     const LetterHead& head);

enum class Spouse { Wife, Husband };

// The mention a marriage puts on a spouse's birth act: the short form ends with
// the holder's name after marriage, the long form also names the other spouse's.
struct MarriageMention {
    QString longForm, shortForm;
};
MarriageMention MarriageMentionText(const ActRecord& marriage, Spouse holder, const SenderOffice& office);

// C and D: the letter to the office keeping one spouse's birth act; the letter's
// number and date come from the dialog (C) or are the act's own (D).
TemplateValues SpouseBirthLetter(const ActRecord& marriage, Spouse holder, const SenderOffice& office,
                                 const QString& nr, const QDate& data);

// E and F: the letter to the office keeping the deceased's birth act.
TemplateValues DeathBirthLetter(const ActRecord& death, const SenderOffice& office, const QString& nr,
                                const QDate& data);

// D: the letters of every marriage of the period, by act number, the wife's
// page before the husband's. F: one letter per death act of the period.
std::vector<TemplateValues> MarriagePeriodLetters(const QDate& from, const QDate& to, const SenderOffice& office);
std::vector<TemplateValues> DeathPeriodLetters(const QDate& from, const QDate& to, const SenderOffice& office);

// One act row of `table` (every field of `layout`) by CRT; nothing when gone.
std::optional<ActRecord> ReadAct(const QString& table, const std::vector<dbase::FieldDef>& layout, qint64 crt);

// ---------------------------------------------------------------- documents

// The template of every letter, in the data folder.
inline const QString kLetterTemplateFile = QStringLiteral("Comunicare.rtf");

// The letter template's path, written from the program's own copy when missing
// (`writeMissing`); "" when it is missing and not written or cannot be written.
QString LetterTemplate(bool writeMissing);

}  // namespace orvelin::registers
