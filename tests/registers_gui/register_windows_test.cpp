// What the three register windows share, tried in each of them over a small
// register as a clerk meets it: a birth date known only in part, the names a
// screen reader gives the editor's inputs, the certificate the clerk picked, the
// column bands of the act grid, and a paper whose template cannot be used.
#include "registers/register_support.h"

#include "registers/births/birth_register.h"
#include "registers/births/gui/extras_nastere.h"
#include "registers/births/gui/nasteri_window.h"
#include "registers/common/gui/act_editor.h"
#include "registers/common/gui/banded_header.h"
#include "registers/common/gui/mention_dialogs.h"
#include "registers/common/gui/search_dialog.h"
#include "registers/deaths/death_register.h"
#include "registers/deaths/gui/death_dialogs.h"
#include "registers/deaths/gui/decese_window.h"
#include "registers/marriages/gui/casatorie_window.h"
#include "registers/marriages/marriage_register.h"

#include "controls/date_edit.h"
#include "core/gui/scripted_ui.h"
#include "core/scans.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/workspace.h"
#include "documents/gui/listare.h"
#include "documents/template_store.h"
#include "statistics/kinds.h"

#include "core/qt_app_support.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <memory>

using namespace orvelin;
using namespace orvelin::registers;

namespace {

// One register as its window meets the clerk.
struct Register {
    const char* name;
    const RegisterDescription& description;
    std::function<ActWriter()> writer;
    // An act that passes every check, and the fields its codes are in.
    std::function<ActRecord(qint64 number, const QDate& date)> act;
    QStringList codes;
    // The window, made and opened on its acts.
    std::function<std::unique_ptr<RegisterWindow>()> open;
    QString surname;      // a text field the clerk corrects
    QString issueDigits;  // the certificate form's boxes of the issue date
    // The confirmation before act number 2 is deleted, and what is told over the
    // delete command when there is no act.
    QString deleteTitle, deleteText, nothingToDelete;
};

std::vector<Register> registersOfTheOffice() {
    return {
        {"nasteri", births::BirthRegister(), [] { return births::BirthWriter(); },
         [](qint64 n, const QDate& d) { return registers_test::BirthAct(1, n, d); }, {"CCNP"},
         [] {
             auto w = std::make_unique<births::TFNasteri>();
             w->OpenTables();
             return std::unique_ptr<RegisterWindow>(std::move(w));
         },
         "CNUME", "DCN", "Stergere act de nastere", "Sterg Actul de Nastere nr.2?", ""},
        {"casatorii", marriages::MarriageRegister(), [] { return marriages::MarriageWriter(); },
         [](qint64 n, const QDate& d) { return registers_test::MarriageAct(1, n, d); }, {"MCNP", "FCNP"},
         [] {
             auto w = std::make_unique<marriages::TCasatorieF>();
             w->OpenTables();
             return std::unique_ptr<RegisterWindow>(std::move(w));
         },
         "MNUME", "CND", "Stergere Act", "Stergeti actul selectat?", ""},
        {"decese", deaths::DeathRegister(), [] { return deaths::DeathWriter(); },
         [](qint64 n, const QDate& d) { return registers_test::DeathAct(1, n, d); }, {"CNP"},
         [] {
             auto w = std::make_unique<deaths::TDeceseF>();
             w->OpenTables();
             return std::unique_ptr<RegisterWindow>(std::move(w));
         },
         "NUME", "DD", "Stergere Act Deces", "Stergeti Actul nr.2?", "Nu aveti ce sterge!"},
    };
}

class RegisterWindowsTest : public registers_test::RegisterFixture {
protected:
    static void SetUpTestSuite() { EnsureQtApplication(); }

    qint64 seed(const Register& r, const ActRecord& act) {
        const WriteResult w = r.writer().add(act, thisYear());
        EXPECT_TRUE(w.saved) << r.name << ": " << w.error.toStdString();
        return w.crt;
    }

    ScriptedUi ui_;
};

// An old act's birth date of which only the year is known: the editor shows its
// date empty and says what is known beside it; saving a correction of another field
// keeps the stored parts; a whole date typed replaces them. A marriage act without
// codes or birth dates saves as it is corrected.
TEST_F(RegisterWindowsTest, ADateKnownInPartIsShownAndKeptByASaveThatDoesNotTouchIt) {
    qint64 number = 5;
    for (const Register& r : registersOfTheOffice()) {
        for (const PartsDate& parts : r.description.partsDates) {
            SCOPED_TRACE(std::string(r.name) + " " + parts.year.toStdString());
            ActRecord old = r.act(++number, QDate(thisYear(), 2, 3));
            for (const QString& code : r.codes) old.set(code, "");
            for (const PartsDate& p : r.description.partsDates) old.set(p, QDate());  // never known
            old.set(parts.year, 1950);
            const qint64 crt = seed(r, old);
            auto w = r.open();
            ASSERT_TRUE(w->selectCrt(crt));

            QString shown, note, spoken;
            bool noteVisible = false, closed = false;
            ui_.onDialog = [&](QDialog* d) {
                if (d != w->actEditor()) return int(QDialog::Rejected);
                ActEditor& e = *w->actEditor();
                auto* date = qobject_cast<TDateEdit*>(e.control(parts.year));
                auto* label = e.findChild<QLabel*>(parts.year + QStringLiteral("Nota"));
                shown = date->text();
                note = label->text();
                noteVisible = label->isVisibleTo(&e);
                spoken = date->accessibleDescription();
                qobject_cast<QLineEdit*>(e.control(r.surname))->setText(QStringLiteral("DOBRESCU"));
                closed = e.MemoButClick();
                return d->result();
            };
            w->EditActBClick();
            EXPECT_TRUE(ui_.problems.empty()) << (ui_.problems.empty() ? "" : ui_.problems[0].text.toStdString());
            EXPECT_TRUE(closed);
            EXPECT_EQ(shown, QString());
            EXPECT_EQ(note, QStringLiteral("Data incompleta: anul 1950"));
            EXPECT_TRUE(noteVisible);
            EXPECT_EQ(spoken, note);
            auto stored = ActStore(r.description, r.description.current).find(crt);
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->text(r.surname), QStringLiteral("DOBRESCU"));
            EXPECT_EQ(stored->number(parts.year), 1950);
            EXPECT_EQ(stored->number(parts.month), 0);
            EXPECT_EQ(stored->number(parts.day), 0);
            EXPECT_EQ(w->currentAct()->text(parts), QStringLiteral("anul 1950"));

            // The clerk types the whole date: it replaces the parts.
            ui_.onDialog = [&](QDialog* d) {
                if (d != w->actEditor()) return int(QDialog::Rejected);
                qobject_cast<TDateEdit*>(w->actEditor()->control(parts.year))->setDate(QDate(1950, 3, 2));
                w->actEditor()->MemoButClick();
                return d->result();
            };
            w->EditActBClick();
            stored = ActStore(r.description, r.description.current).find(crt);
            EXPECT_EQ(stored->date(parts), QDate(1950, 3, 2));
        }
    }
}

// "Fara diacritice" under every register's search: there with its own letter,
// checked at first, remembered on the workstation, and "STEFANESCU" finds the
// surnames written with either ş (the comma below is kept as the cedilla) only
// while it is checked.
TEST_F(RegisterWindowsTest, TheSearchFindsNamesWithoutDiacriticsAsTheWorkstationChose) {
    const std::map<std::string, const char*> surnameCriterion = {
        {"nasteri", "CNume"}, {"casatorii", "Edit2"}, {"decese", "Edit1"}};
    qint64 number = 20;
    for (const Register& r : registersOfTheOffice()) {
        SCOPED_TRACE(r.name);
        WriteLocalIni("CONST", "FARADIACRITICE", "");  // a workstation that never chose
        for (const char* name : {"ŞTEFĂNESCU", "ȘTEFĂNESCU", "POPA"})
            seed(r, r.act(++number, QDate(thisYear(), 2, 3)).set(r.surname, QString::fromUtf8(name)));
        auto w = r.open();
        auto* dialog = w->findChild<SearchDialog*>();
        ASSERT_TRUE(dialog);
        auto* box = dialog->findChild<QCheckBox*>("FaraDiacritice");
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), "&Fara diacritice");
        QStringList letters;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) letters << b->text();
        for (QLabel* l : dialog->findChildren<QLabel*>()) letters << l->text();
        EXPECT_EQ(std::count_if(letters.begin(), letters.end(),
                                [](const QString& t) {
                                    return QKeySequence::mnemonic(t) == QKeySequence::mnemonic("&Fara diacritice");
                                }),
                  1)
            << letters.join('|').toStdString();

        // Each search: the box as the dialog shows it, then the clerk's choice and name.
        const auto search = [&](const char* typed, std::optional<bool> check) {
            bool shownChecked = false;
            ui_.onDialog = [&](QDialog* d) {
                if (d != dialog) return int(QDialog::Rejected);
                shownChecked = box->isChecked();
                if (check) box->setChecked(*check);
                dialog->clearCriteria();
                dialog->findChild<QLineEdit*>(surnameCriterion.at(r.name))->setText(QString::fromUtf8(typed));
                dialog->SearchBut->click();
                return d->result();
            };
            w->FindActBClick();
            return std::make_pair(shownChecked, w->model()->rowCount());
        };
        EXPECT_EQ(search("STEFANESCU", std::nullopt), std::make_pair(true, 2));
        EXPECT_EQ(search("STEFANESCU", false), std::make_pair(true, 0));
        EXPECT_EQ(search("ȘTEFĂNESCU", std::nullopt), std::make_pair(false, 2));  // as stored
        EXPECT_EQ(ReadLocalIni("CONST", "FARADIACRITICE"), "NU");
        // Another window of the workstation, or this one later, keeps the choice.
        auto other = r.open();
        EXPECT_FALSE(other->findChild<SearchDialog*>()->findChild<QCheckBox*>("FaraDiacritice")->isChecked());
        EXPECT_EQ(search("stef", true), std::make_pair(false, 2));
        EXPECT_EQ(ReadLocalIni("CONST", "FARADIACRITICE"), "DA");
    }
}

// Deleting an act asks first; Da takes it with its certificates, mentions and
// bulletins, and the list stands on the act before it (on the next first one when
// it was the first); an emptied register leaves nothing to act on.
TEST_F(RegisterWindowsTest, DeletingAnActAsksFirstTakesWhatHangsOnItAndStandsOnTheActBefore) {
    for (const Register& r : registersOfTheOffice()) {
        SCOPED_TRACE(r.name);
        const RegisterDescription& d = r.description;
        std::vector<qint64> crts;
        for (qint64 n : {1, 2, 3}) crts.push_back(seed(r, r.act(n, QDate(thisYear(), 1, int(4 + n)))));
        CertificateStore(d.current).add(crts[1], "X", 12, QDate(thisYear(), 2, 1));
        MentionStore(d.current, d.mentionPieces).add(crts[1], QDate(thisYear(), 2, 2), "DIVORTAT");
        QStringList bulletins;
        for (statistics::Kind kind : statistics::KindsOf(d.bulletins)) bulletins << statistics::Info(kind).table;
        for (const QString& bulletin : bulletins)
            db().exec(QStringLiteral("INSERT INTO %1 (IDEXT, CRT) VALUES (1, ?1)").arg(bulletin).toStdString(),
                      {std::int64_t(crts[1])});
        OpenScanRegister(d.scanWord);  // as the window's opening does
        auto w = r.open();
        ASSERT_TRUE(w->selectCrt(crts[1]));
        EXPECT_TRUE(w->DelCertB->isEnabled());
        EXPECT_TRUE(w->EditMentB->isEnabled());

        ui_.messages.clear();
        ui_.mesajAnswers = {mrNo};
        w->DelActBClick();
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].title, r.deleteTitle);
        EXPECT_EQ(ui_.messages[0].text, r.deleteText);
        EXPECT_EQ(count(d.current.acts), 3);

        ui_.mesajAnswers = {mrYes};
        w->DelActBClick();
        EXPECT_EQ(count(d.current.acts), 2);
        QStringList hanging{d.current.certificates, d.current.mentions};
        hanging << bulletins;
        for (const QString& t : hanging) EXPECT_EQ(count(t), 0) << t.toStdString();
        EXPECT_EQ(w->currentCrt(), crts[0]);
        EXPECT_FALSE(w->DelCertB->isEnabled());

        ui_.mesajAnswers = {mrYes};
        w->DelActBClick();
        EXPECT_EQ(w->currentCrt(), crts[2]);  // the first act went: the next is first
        ui_.mesajAnswers = {mrYes};
        w->DelActBClick();
        EXPECT_FALSE(w->currentCrt());
        for (QPushButton* b : {w->EditActB, w->DelActB, w->BStatB, w->AddMentB, w->AddCertB, w->EditMentB, w->DelCertB})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_TRUE(w->AddActB->isEnabled());
        EXPECT_TRUE(w->ScanB->isHidden());
        EXPECT_EQ(w->TotalL->text(), QStringLiteral("Total inregistrari: 0"));
        ui_.problems.clear();
        w->DelActBClick();
        if (r.nothingToDelete.isEmpty()) {
            EXPECT_TRUE(ui_.problems.empty());
        } else {
            ASSERT_EQ(ui_.problems.size(), 1u);
            EXPECT_EQ(ui_.problems[0].text, r.nothingToDelete);
            EXPECT_EQ(ui_.problems[0].control, w->DelActB);
        }
        CloseScanRegister();
    }
}

// The scan chosen in the editor goes in with the act and shows in the window;
// removing it in the editor takes it away only when the act is saved.
TEST_F(RegisterWindowsTest, TheScanChosenInTheEditorGoesWithTheActAndGoesOnlyBySaving) {
    const QString file = QString::fromStdString((tmp_.path() / "act.jpg").string());
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("JPEG");
    }
    for (const Register& r : registersOfTheOffice()) {
        SCOPED_TRACE(r.name);
        OpenScanRegister(r.description.scanWord);
        auto w = r.open();
        bool emptyAtFirst = false, chosen = false;
        ui_.onDialog = [&](QDialog* d) {
            if (d != w->actEditor()) return int(QDialog::Rejected);
            ActEditor& e = *w->actEditor();
            emptyAtFirst = e.AddScanB->isEnabled() && !e.ArataScanB->isEnabled() && !e.DelScanB->isEnabled();
            e.load(r.act(7, QDate(thisYear(), 1, 9)));
            ui_.pickerAnswers = {file};
            e.AddScanB->click();
            chosen = e.ScanFile == file && e.ArataScanB->isEnabled() && e.DelScanB->isEnabled() && !e.AddScanB->isEnabled();
            e.MemoButClick();
            return d->result();
        };
        w->AddActBClick();
        EXPECT_TRUE(ui_.problems.empty()) << (ui_.problems.empty() ? "" : ui_.problems[0].text.toStdString());
        EXPECT_TRUE(emptyAtFirst);
        EXPECT_TRUE(chosen);
        ASSERT_TRUE(w->currentCrt());
        const QString stored = FindScan(QString::number(*w->currentCrt()));
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_EQ(w->ScanPath, stored);
        EXPECT_FALSE(w->ScanB->isHidden());
        ui_.opened.clear();
        w->ScanB->click();
        EXPECT_EQ(ui_.opened, QStringList{stored});

        // "Sterge" in the editor, then "&Renunt": the scan stays; then saved: it goes.
        for (bool save : {false, true}) {
            ui_.onDialog = [&, save](QDialog* d) {
                if (d != w->actEditor()) return int(QDialog::Rejected);
                ActEditor& e = *w->actEditor();
                EXPECT_EQ(e.ScanFile, stored);
                ui_.mesajAnswers = {mrYes};
                e.DelScanB->click();
                EXPECT_TRUE(e.ScanFile.isEmpty());
                if (save) e.MemoButClick();
                else e.CancelBut->click();
                return d->result();
            };
            w->EditActBClick();
            EXPECT_EQ(ui_.messages.back().title, QStringLiteral("Stergere Act scanat"));
            EXPECT_EQ(FindScan(QString::number(*w->currentCrt())).isEmpty(), save);
        }
        EXPECT_TRUE(w->ScanPath.isEmpty());
        EXPECT_TRUE(w->ScanB->isHidden());
        CloseScanRegister();
    }
}

// What a screen reader says of every input of the act editors is its label (the
// panel's title first where a caption repeats), combo boxes included; the value
// is said apart. Inputs take no more than their field holds and show their whole
// value: a personal code, "SATU MARE"; addresses and causes keep their letters.
TEST_F(RegisterWindowsTest, EveryEditorInputIsAnnouncedByItsLabelAndShowsItsWholeValue) {
    const struct {
        const char* name;
        const char* field;
        const char* spoken;
    } samples[] = {
        {"nasteri", "CCETAT", "Copil: Cetatenie"},
        {"nasteri", "CSEX", "Copil: Sexul"},
        {"nasteri", "CCNR", "Act de nastere: Certificat constatator  Nr."},
        {"nasteri", "MCETAT", "Mama: Cetatenie"},
        {"nasteri", "TLOC", "Tata: Localitatea"},
        {"nasteri", "MLOC", "Mama: Localitatea"},
        {"casatorii", "MCETAT", "SOTUL: Cetatenia"},
        {"casatorii", "MNUME", "SOTUL: Nume"},
        {"casatorii", "FNUME", "SOTIA: Nume"},
        {"decese", "SEX", "Decedat: Sexul"},
    };
    const QStringList asTyped{"MADRESA", "FADRESA", "ADRESA", "CAUZA"};
    for (const Register& r : registersOfTheOffice()) {
        SCOPED_TRACE(r.name);
        auto w = r.open();
        ActEditor& e = *w->actEditor();
        e.show();
        QSet<QWidget*> labelled;
        for (QLabel* l : e.findChildren<QLabel*>())
            if (l->buddy()) labelled.insert(l->buddy());
        for (const FieldBinding& b : r.description.bindings) {
            QWidget* input = e.control(b.field);
            if (!input) continue;
            SCOPED_TRACE(b.field.toStdString());
            EXPECT_TRUE(labelled.contains(input));
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(input);
            ASSERT_TRUE(spoken);
            EXPECT_FALSE(input->accessibleName().isEmpty());
            EXPECT_EQ(spoken->text(QAccessible::Name), input->accessibleName());
            if (auto* combo = qobject_cast<QComboBox*>(input)) {
                EXPECT_EQ(spoken->text(QAccessible::Value), combo->currentText());
                if (b.kind == FieldKind::Text && b.width >= 9) {
                    EXPECT_GE(combo->width(), combo->fontMetrics().horizontalAdvance(QStringLiteral("SATU MARE")));
                }
            }
            for (const auto& s : samples)
                if (QLatin1String(s.name) == QLatin1String(r.name) && b.field == QLatin1String(s.field)) {
                    EXPECT_EQ(spoken->text(QAccessible::Name), QString::fromUtf8(s.spoken));
                }
            auto* edit = qobject_cast<QLineEdit*>(input);
            QLineEdit* typed = edit;
            if (auto* combo = qobject_cast<QComboBox*>(input)) typed = combo->lineEdit();
            if (typed && b.kind != FieldKind::Date && !r.description.partsDateOf(b.field)) {
                EXPECT_GT(typed->maxLength(), 0);
                EXPECT_LE(typed->maxLength(), b.width);
            }
            if (edit && asTyped.contains(b.field)) {
                edit->clear();
                edit->insert(QStringLiteral("Stop cardiac"));
                EXPECT_EQ(edit->text(), QStringLiteral("Stop cardiac"));
            }
            if (edit && b.kind == FieldKind::Text && b.width >= 9) {
                EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(QStringLiteral("SATU MARE")));
            }
            if (edit && b.field.endsWith(QLatin1String("CNP"))) {
                EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(QStringLiteral("1800101221144")));
            }
        }
        e.hide();
    }
}

// The certificate the clerk picked stays picked while mentions are added and
// changed, so an "Original" printed next carries that certificate's date; the act
// stays where it was.
TEST_F(RegisterWindowsTest, TheCertificatePickedStaysPickedThroughTheMentionCommands) {
    const QDate first(thisYear(), 1, 10), picked(thisYear(), 1, 20);
    for (const Register& r : registersOfTheOffice()) {
        SCOPED_TRACE(r.name);
        seed(r, r.act(1, QDate(thisYear(), 1, 5)));
        const qint64 crt = seed(r, r.act(2, QDate(thisYear(), 1, 6)));
        seed(r, r.act(3, QDate(thisYear(), 1, 7)));
        CertificateStore(r.description.current).add(crt, "A", 11, first);
        CertificateStore(r.description.current).add(crt, "B", 22, picked);
        auto w = r.open();
        ASSERT_TRUE(w->selectCrt(crt));
        const int actRow = w->SMDBGrid1->currentIndex().row();
        w->SMDBGrid3->setCurrentCell(1, 0);
        ui_.onDialog = [&](QDialog* d) {
            if (auto* m = qobject_cast<TMentiuni*>(d)) {
                m->MentiuneC->setPlainText(m->MentiuneC->toPlainText() + QStringLiteral(" DIVORTAT"));
                m->MemoButClick();
            }
            return d->result();
        };
        w->AddMentBClick();
        w->EditMentBClick();
        ASSERT_EQ(w->mentions().size(), 1u);
        EXPECT_EQ(w->SMDBGrid3->currentRow(), 1);
        EXPECT_EQ(w->SMDBGrid1->currentIndex().row(), actRow);

        TListare printer;
        printer.printFile = QDir(workspace().tempDir).filePath(QStringLiteral("certificat.pdf"));
        w->setListare(&printer);
        w->PrintCertificate(false);
        ASSERT_EQ(printer.lastJob().pages.size(), 1u);
        QString digits;
        for (int i = 1; i <= 8; ++i) digits += printer.lastJob().pages[0].text(r.issueDigits + QString::number(i));
        EXPECT_EQ(digits, picked.toString(QStringLiteral("yyyyMMdd")));
        EXPECT_EQ(w->SMDBGrid1->currentIndex().row(), actRow);
        w->setListare(nullptr);
        db().exec(QStringLiteral("DELETE FROM %1").arg(r.description.current.acts).toStdString());
    }
}

// Columns of the same title under different bands (the husband's and the wife's
// names) are told apart by a screen reader, and the grid's header has room for
// the bands over the titles.
TEST_F(RegisterWindowsTest, TheGridTellsItsColumnsApartByTheirBands) {
    const struct {
        const char* name;
        QStringList spoken;
    } expected[] = {
        {"nasteri", {"Volum", "Anul", "Nr.", "Lit.", "C.N.P.", "Numele", "Prenumele", "Tatal", "Mama"}},
        {"casatorii",
         {"Volum", "Anul", "Numar Act Numar", "Numar Act Lit.", "Data Act", "SOTUL Numele", "SOTUL Prenumele",
          "SOTIA Numele", "SOTIA Prenumele", "Data incheierii"}},
        {"decese", {"Volum", "Anul", "Act deces Nr.", "Act deces Data", "Numele", "Prenumele"}},
    };
    for (const Register& r : registersOfTheOffice()) {
        SCOPED_TRACE(r.name);
        auto w = r.open();
        QStringList spoken;
        for (int c = 0; c < w->model()->columnCount(); ++c)
            spoken << w->model()->headerData(c, Qt::Horizontal, Qt::AccessibleTextRole).toString();
        for (const auto& e : expected) {
            if (QLatin1String(e.name) == QLatin1String(r.name)) {
                EXPECT_EQ(spoken, e.spoken);
            }
        }
        QHeaderView* header = w->SMDBGrid1->horizontalHeader();
        ASSERT_TRUE(qobject_cast<BandedHeader*>(header));
        const bool banded = std::any_of(r.description.gridColumns.begin(), r.description.gridColumns.end(),
                                        [](const GridColumn& c) { return !c.band.isEmpty(); });
        QHeaderView plain(Qt::Horizontal);
        plain.setModel(w->model());
        EXPECT_EQ(header->sizeHint().height(), plain.sizeHint().height() * (banded ? 2 : 1));
    }
}

// An extract whose template cannot be used (not an RTF document) is told to the
// clerk under the extract's title, in each register the same way; nothing is
// opened and the death extract's number does not move.
TEST_F(RegisterWindowsTest, AnExtractWhoseTemplateCannotBeUsedIsToldTheSameWayInEachRegister) {
    ExportTemplates();
    struct Case {
        const char* name;
        const char* file;
        const char* title;
        std::function<void(RegisterWindow&)> run;
    };
    const Case cases[] = {
        {"nasteri", "ExtrasN.rtf", "Extras de nastere",
         [this](RegisterWindow& w) {
             auto& b = static_cast<births::TFNasteri&>(w);
             ui_.onDialog = [&b](QDialog* d) {
                 if (d == b.extractDialog()) {
                     b.extractDialog()->NrOut->setText("12");
                     b.extractDialog()->Catre->setText("POLITIA");
                     b.extractDialog()->ListeazaBClick();
                 }
                 return d->result();
             };
             b.ExtrasClick();
         }},
        {"casatorii", "ExtrasC.rtf", "Listare Extrase",
         [this](RegisterWindow& w) {
             auto& m = static_cast<marriages::TCasatorieF&>(w);
             ui_.onDialog = [&m](QDialog* d) {
                 if (d == m.extract()) {
                     m.extract()->Edit5->setText("POLITIA");
                     m.extract()->ListeazaBClick();
                 }
                 return d->result();
             };
             m.ListareExtraseClick();
         }},
        {"decese", "ExtrasD.rtf", "Extras Deces",
         [this](RegisterWindow& w) {
             auto& dw = static_cast<deaths::TDeceseF&>(w);
             ui_.onDialog = [&dw](QDialog* d) {
                 if (d == dw.extract()) {
                     dw.extract()->Edit5->setText("POLITIA");
                     dw.extract()->ListBClick();
                 }
                 return d->result();
             };
             dw.ExtrasClick();
         }},
    };
    SetIndex("NREXTRAS", "17");
    for (const Register& r : registersOfTheOffice()) {
        SCOPED_TRACE(r.name);
        const Case* c = nullptr;
        for (const Case& k : cases)
            if (QLatin1String(k.name) == QLatin1String(r.name)) c = &k;
        ASSERT_TRUE(c);
        QFile broken(dataPath(QLatin1String(c->file)));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a document");
        broken.close();
        seed(r, r.act(1, QDate(thisYear(), 1, 5)));
        auto w = r.open();
        ui_.messages.clear();
        c->run(*w);
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].title, QString::fromUtf8(c->title));
        EXPECT_EQ(ui_.messages[0].kind, int(mkError));
        EXPECT_TRUE(ui_.messages[0].text.contains(QStringLiteral("nu poate fi folosit"))) << ui_.messages[0].text.toStdString();
        EXPECT_TRUE(ui_.opened.isEmpty());
    }
    EXPECT_EQ(PeekIndex("NREXTRAS"), "17");
}

// The panels of the act under the grid show every line of the act at the window's
// size, whatever the act (their room does not follow the text as it is laid out).
TEST_F(RegisterWindowsTest, TheActsPanelsShowEveryLine) {
    qint64 number = 40;
    for (const Register& r : registersOfTheOffice()) {
        SCOPED_TRACE(r.name);
        ActRecord a = r.act(++number, QDate(thisYear(), 2, 3));
        a.set(r.surname, QStringLiteral("POPESCU-ŞTEFĂNESCU"));
        const qint64 crt = seed(r, a);
        auto w = r.open();
        w->resize(800, 600);
        w->show();
        ASSERT_TRUE(w->selectCrt(crt));
        QCoreApplication::processEvents();
        for (QLabel* l : w->findChildren<QLabel*>()) {
            const int lines = int(l->text().count(QLatin1String("<br>"))) + 1;
            if (lines < 2 || !l->isVisible()) continue;
            SCOPED_TRACE(l->objectName().toStdString());
            EXPECT_GE(l->contentsRect().height(), lines * l->fontMetrics().lineSpacing());
        }
    }
}

}  // namespace
