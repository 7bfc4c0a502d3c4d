// "Memoreaza" stores the office's settings in one rewrite of the shared file: all
// of them or, when the file refuses one value, none.
#include "core/gui/admin_window.h"
#include "core/gui/scripted_ui.h"
#include "core/office_settings.h"
#include "core/settings.h"
#include "core/workspace.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvelin;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(OfficeSettingsTest, MemoreazaWritesEveryKeyOrNone) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    setupWorkspace(root.path() + "/app");
    const QString ini = workspace().dataDir + "/Orvelin.ini";
    WriteIni("SETARI", "COMUNA", "SIBIU");
    WriteIni("INDEX", "CRT", "41");

    // A value the settings file cannot hold, late in the order of the keys.
    const struct {
        const char* name;
        void (*spoil)(OfficeValues&);
    } refused[] = {
        {"a letter outside the code page", [](OfficeValues& v) { v.eliberat = QStringLiteral("Ωmega"); }},
        {"a line break", [](OfficeValues& v) { v.codOperator = QStringLiteral("OP\n7"); }},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        ScriptedUi ui;
        AdminSettings settings;
        settings.load();
        const QByteArray before = bytesOf(ini);
        OfficeValues edited = settings.values;
        edited.comuna = "BRASOV";
        edited.judet = "BRASOV";
        edited.nasTop = 3;
        r.spoil(edited);
        EXPECT_FALSE(settings.save(edited));
        EXPECT_EQ(bytesOf(ini), before);
        EXPECT_EQ(settings.values.comuna, "SIBIU");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, mkError);
    }

    // Accepted: every key at once, the rest of the file kept.
    ScriptedUi ui;
    AdminSettings settings;
    settings.load();
    OfficeValues edited = settings.values;
    edited.comuna = " BRASOV ";
    edited.decLeft = 9;
    edited.certDataMic = true;
    ASSERT_TRUE(settings.save(edited));
    const OfficeValues read = OfficeSettings::Read();
    EXPECT_EQ(read.comuna, "BRASOV");
    EXPECT_EQ(read.decLeft, 9);
    EXPECT_TRUE(read.certDataMic);
    EXPECT_EQ(ReadIni("SETARI", "NOLOCCERT"), "NU");
    EXPECT_EQ(ReadIni("INDEX", "CRT"), "41");
    closeDatabase();
}

}  // namespace
