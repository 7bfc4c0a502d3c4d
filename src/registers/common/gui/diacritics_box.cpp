#include "registers/common/gui/diacritics_box.h"

#include "core/settings.h"
#include "registers/common/search.h"

#include <QSignalBlocker>

namespace orvelin::registers {

DiacriticsBox::DiacriticsBox(QWidget* parent) : QCheckBox(QStringLiteral("&Fara diacritice"), parent) {
    setObjectName(QStringLiteral("FaraDiacritice"));
    setToolTip(QStringLiteral("Numele se cauta indiferent de diacritice si de literele mari sau mici."));
    reload();
    connect(this, &QCheckBox::toggled, this, [](bool on) { RememberSearchWithoutDiacritics(on); });
}

void DiacriticsBox::reload() {
    const QSignalBlocker quiet(this);
    try {
        setChecked(SearchWithoutDiacritics());
    } catch (const IniError&) {
        // The program's windows are made before the data folder is known: checked
        // until then; each window reads the workstation's choice again when shown.
        setChecked(true);
    }
}

}  // namespace orvelin::registers
